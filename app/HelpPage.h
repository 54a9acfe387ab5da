#pragma once
// The German help page that replaces the scene while it is open. The lines
// that name a setting (look-around, back-face culling, fog, the marked level,
// the spotlight, the current speed) show its state at the moment of drawing.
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
    };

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
