#pragma once
// The heads-up font: printable ASCII rendered from a TrueType font into a grid
// of cells, white on black. The engine keys out the black (colour-key load) and
// tints the white with the text colour.
#include "tools/databuilder/ImageFiles.h"

#include <string>

struct FontLayout {
    int columns = 16; // NUMX
    int rows = 16; // NUMY
    int cellWidth = 32; // CWIDTH
    int cellHeight = 32; // CHEIGHT
    int advance = 15; // CSPACE: glyph-to-glyph distance in cell pixels
    int firstChar = 32; // cell 0 shows this character
};

// Renders the characters 32 ... 126 into a columns x rows grid. Needs a
// QGuiApplication (any platform, "offscreen" does). Returns an empty picture
// and a message when the font file cannot be used.
Picture makeFontPicture(const std::string& fontFile, const FontLayout& layout, std::string* error = nullptr);

// The font files tried, best first.
const char* const* fontCandidates();
