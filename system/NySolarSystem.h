#pragma once
// Every celestial body of the scene: planets and moons, stars and rings.
//
// Built once from the SOLARSYSTEM element. Each frame it puts every body on
// its circular orbit and spin for the simulated time, hangs moons on their
// parents, and draws the bodies far to near; the nearest one is drawn last,
// again in the near depth range, so the ground under the camera gets the
// depth precision it needs.
//
// The bodies are the system's `children`, owned by the system. Their own
// parent pointers stay null and the system stays at the origin, so a body's
// position is its world position.
#include "scene/C3DObject.h"
#include "scene/FrameContext.h"

#include <QDomElement>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class C3DCamera;
class LODObject;

// What a SOLARSYSTEM element lists, read without GL: its name and, in
// document order, the elements that make bodies (each body reads its own).
struct SolarSystemDescription {
    std::string name = "unknown system";
    enum class Kind { Planet, Star, Ring };
    struct Body {
        Kind kind = Kind::Planet;
        QDomElement element;
    };
    std::vector<Body> bodies;
};

class NySolarSystem : public C3DObject {
public:
    NySolarSystem();
    ~NySolarSystem() override;

    // Builds the bodies of a SOLARSYSTEM element in document order; any other
    // element leaves the system empty. At most `maxBodies` are built (each one
    // costs megabytes and a noticeable time); the rest are reported and left out.
    // Each body shows `showLoading` while it builds its surface.
    void buildFromConfig(const QDomElement& element, const FrameContext::LoadingHook& showLoading = {});
    static constexpr int maxBodies = 64;
    // The list alone, with the warnings about it (unknown and lower-case
    // names, bodies past maxBodies, which are left out); nothing for another
    // element.
    static std::optional<SolarSystemDescription> describe(const QDomElement& element);

    // Asked before each body is built; false stops building (the program is
    // quitting). Unset: everything is built.
    std::function<bool()> keepLoading;

    // Slot 2: orbits, spins and moons for the frame's simulated time, then the
    // camera frustum, then (if the frame allows) every body's own update.
    void update(C3DCamera* camera) override;
    // Slot 3: the bodies far to near, the nearest in two depth ranges.
    void draw(C3DCamera* camera) override;

    // Places and turns every body for simulated time T (Julian days): the part
    // of update that depends on nothing but the bodies and T.
    void placeBodies(double julianDate);

    // The first body in list order with exactly this name, or null.
    C3DBase* findBody(const std::string& bodyName) const;
    // The body whose surface is nearest to `object`; refreshes every body's
    // lastDistance. Null only when every distance is 1e80 or more.
    C3DBase* nearestBody(C3DBase* object);

    // Puts `object` just beside the system's bounding sphere, in its frame.
    static void placeBeside(C3DBase* object, C3DBase* system);
    // Draw order (near first) and destination-list order.
    static bool lessByDistance(const C3DBase* a, const C3DBase* b);
    static bool lessByName(const C3DBase* a, const C3DBase* b);

private:
    // The near pass of the nearest body, in the near depth range.
    void drawNearPass(C3DBase* nearest, C3DCamera* camera, bool close);
    static void switchToNearProjection(const FrameContext& frame);
};
