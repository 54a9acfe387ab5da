#pragma once
// What the world needs to know about the frame it is updated and drawn in.
//
// The engine builds one each pass and hangs it on the camera, so every
// update(observer) and draw(observer) reaches it without a process-wide
// engine and without the world depending on the application. A default
// context is what a world sees without an engine (tests, tools): medium
// settings, no frustum refresh, no projection switch, no loading screen.
#include "scene/Vector3d.h"

#include <functional>
#include <limits>
#include <string>

struct CImage;

struct FrameContext {
    // Adaptive quality (0 … 5): terrain splits within 2^L × (quality + 2) cells.
    int quality = 0;
    // Patches of this level are drawn marked (0: none).
    int markLevel = 0;
    // The simulated clock, a Julian date.
    double julianDate = 0.0;

    // Display switches the keyboard changes.
    bool texturing = true;
    bool backfaceCulling = true;
    bool wireframe = false;
    bool fogEnabled = true;
    float fogDistance = 40000.0f;
    bool spotlight = false;
    // false freezes the bodies' own updates (level of detail, surface objects).
    bool bodyUpdates = true;
    // Opacity of the star field for this pass (it fades in an atmosphere).
    float starfieldAlpha = 1.0f;

    // How far from the eye anything drawn after the nearest body's near pass
    // reaches, depth-tested against what the body left (the player's model);
    // infinite when unknown. Depth beyond it is never read again this pass.
    double laterDrawReach = std::numeric_limits<double>::infinity();
    // Where the eye of this pass sits relative to the camera, in the camera's
    // parent frame (zero in mono).
    Vector3d eyeOffset;

    // Renews the camera's frustum planes once the bodies stand where they are
    // drawn; empty: the frustum is left as it is.
    std::function<void()> refreshFrustum;
    // Switches the projection to the near depth range (0.2 m … 160 km) for the
    // second drawing of the nearest body; empty: the projection stays.
    std::function<void()> useNearRange;

    // Shows a loading screen with `text` over `picture` (may be null) while the
    // world is built; empty: the text is only warned.
    using LoadingHook = std::function<void(const std::string& text, const CImage* picture)>;
    LoadingHook showLoading;
};
