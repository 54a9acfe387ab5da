#pragma once
// The German help page that replaces the scene while it is open: every key
// with the limits it really has. The lines that name a setting (look-around,
// switches, fog, the marked level, field of view, clock, quality, stereo, the
// current speed) show its state at the moment of drawing.
//
// The page's texts come from a pure function of the settings, so they can be
// checked without a window; drawing only clears and prints them.
#include <string>
#include <vector>

class GLFont;
class NyGameEngine;

class HelpPage {
public:
    // The settings the page reports.
    struct Settings {
        double speed = 0.0; // the player's, metres per second
        bool lookAround = false;
        bool backfaceCulling = true;
        bool fogEnabled = true;
        double fogDistance = 40000.0;
        int markLevel = 0;
        bool spotlight = false;
        bool texturing = true;
        bool wireframe = false;
        bool frustumCulling = true;
        bool bodyUpdates = true;
        bool qualityLocked = false;
        int minQuality = 0;
        double fieldOfView = 45.0;
        double timeSpeedup = 100.0;
        bool stereo = false;
        double eyeSeparation = 0.1;
        double screenDistance = 4.0;
    };

    // Text sizes and left edges of headings and of the lines under them.
    static constexpr float headingSize = 20.0f;
    static constexpr float headingX = 10.0f;
    static constexpr float lineSize = 15.0f;
    static constexpr float lineX = 30.0f;

    // One printed text: size, position on the 800 × 600 text screen, words.
    struct Line {
        float size;
        float x;
        float y;
        std::string text;
    };

    static Settings settingsOf(const NyGameEngine& engine);
    // Every line of the page, top to bottom.
    static std::vector<Line> lines(const Settings& settings);

    // Clears the current viewport's buffers to light blue and prints the page
    // in black with the engine's font.
    static void draw(GLFont& font, const NyGameEngine& engine);
};
