#pragma once
// Screen text from a bitmap font: a picture with a grid of glyph cells, one
// display list per glyph, and printText on a fixed 800 × 600 virtual screen
// that is stretched over whatever viewport the text is drawn into.
//
// The geometry (texture cells, quads, screen mapping, which bytes print) is in
// static functions free of GL so it can be checked without a context; the GL
// side only turns their results into lists and calls.
#include "support/CImage.h"

#include <QDomElement>
#include <string_view>
#include <vector>

class GLFont {
public:
    // Virtual screen that printText coordinates refer to.
    static constexpr int virtualWidth = 800;
    static constexpr int virtualHeight = 600;
    // Largest number of glyph columns or rows a font picture may be cut into.
    static constexpr int maxGridSide = 256;
    // The largest glyph cell and advance, in pixels, a FONT element may give.
    static constexpr int maxCellPixels = 4096;

    // One glyph's quad, corners in the order lower-left, lower-right,
    // upper-right, upper-left; vertices in glyph pixels, y upwards.
    struct GlyphQuad {
        float s[4];
        float t[4];
        float x[4];
        float y[4];
    };

    // Where text lands in the viewport: a glyph point (gx, gy) in glyph pixels
    // is drawn at viewport pixel (originX + gx·scaleX, originY + gy·scaleY),
    // y measured upwards from the viewport's bottom.
    struct Placement {
        float originX;
        float originY;
        float scaleX;
        float scaleY;
    };

    // Cell i of a picture of imageWidth × imageHeight pixels with `columns`
    // glyph cells per row, glyph 0 top left. A zero-size picture gives texture
    // coordinates 0 rather than dividing by zero.
    static GlyphQuad glyphQuad(int i, int columns, int glyphWidth, int glyphHeight, int imageWidth, int imageHeight);

    // Number of glyph cells, 0 for a grid without cells.
    static int glyphCount(int columns, int rows);

    // Glyph numbers for the bytes of text, read as signed characters: bytes
    // below firstChar, above 127 or past the last glyph have no glyph of this
    // font and are left out (they neither draw nor advance).
    static std::vector<unsigned> glyphIndices(std::string_view text, int firstChar, int count);

    // Mapping of text at (x, y) of the virtual screen (from its top-left corner
    // to the left end of the baseline) into a viewport of screenWidth × screenHeight.
    static Placement placement(float x, float y, int screenWidth, int screenHeight, float textSize, int glyphHeight);

    // From the FONT element: FILENAME, NUMX, NUMY, CWIDTH, CHEIGHT, CSPACE.
    // A null element warns "Could not initialize GLFont!" and keeps the
    // defaults; such a font prints nothing visible. Needs a current GL context.
    void initialise(const QDomElement& element);

    // Prints text at (x, y) of the 800 × 600 virtual screen in the current
    // colour. Leaves lighting off and 2-D texturing on; restores blending and
    // face culling.
    void printText(float x, float y, std::string_view text);

    void setTextSize(float n) { textSize = n; }
    void setScreenSize(int w, int h)
    {
        screenWidth = w;
        screenHeight = h;
    }

    // Deletes the glyph lists and the texture. Needs the font's GL context.
    void destroy();

    CImage image;
    unsigned glyphBase = 0;
    // Each glyph's quad, as its display list draws it; strings are drawn from
    // these in one call.
    std::vector<GlyphQuad> quads;
    int glyphWidth = 16;
    int glyphHeight = 16;
    int advance = 10;
    int firstChar = 0;
    int columns = 16;
    int rows = 16;
    int screenWidth = 640;
    int screenHeight = 480;
    float textSize = 16.0f;

private:
    void buildGlyphs(int imageWidth, int imageHeight);
};
