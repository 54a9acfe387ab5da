#include "support/GLFont.h"

#include "common/MessageCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct CellCase {
    int glyph, columns, glyphWidth, glyphHeight, imageWidth, imageHeight;
    float left, right, bottom, top; // expected texture cell
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << "glyph " << c.glyph << " of " << c.columns << " columns, " << c.glyphWidth << "x" << c.glyphHeight
        << " cells in " << c.imageWidth << "x" << c.imageHeight;
}

class GlyphCellTest : public ::testing::TestWithParam<CellCase> { };

TEST_P(GlyphCellTest, QuadMapsTheGlyphsCellOntoItsPixels)
{
    const CellCase& c = GetParam();
    const GLFont::GlyphQuad q =
        GLFont::glyphQuad(c.glyph, c.columns, c.glyphWidth, c.glyphHeight, c.imageWidth, c.imageHeight);

    // Corners in the order lower-left, lower-right, upper-right, upper-left.
    const float s[4] = {c.left, c.right, c.right, c.left};
    const float t[4] = {c.bottom, c.bottom, c.top, c.top};
    const float w = float(c.glyphWidth - 1);
    const float h = float(c.glyphHeight - 1);
    const float x[4] = {0, w, w, 0};
    const float y[4] = {0, 0, h, h};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(q.s[i], s[i]);
        EXPECT_FLOAT_EQ(q.t[i], t[i]);
        EXPECT_FLOAT_EQ(q.x[i], x[i]);
        EXPECT_FLOAT_EQ(q.y[i], y[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, GlyphCellTest,
                         ::testing::Values(
                             // NUMX 16, NUMY 8 of 16 × 16 cells: glyph 20 is column 4 of row 1.
                             CellCase{20, 16, 16, 16, 256, 128, 0.25f, 0.3125f, 0.75f, 0.875f},
                             // Glyph 0 is the top-left cell; the picture's top row is t = 1.
                             CellCase{0, 16, 16, 16, 256, 256, 0.0f, 0.0625f, 0.9375f, 1.0f},
                             CellCase{255, 16, 16, 16, 256, 256, 0.9375f, 1.0f, 0.0f, 0.0625f},
                             CellCase{15, 16, 16, 16, 256, 256, 0.9375f, 1.0f, 0.9375f, 1.0f},
                             CellCase{16, 16, 16, 16, 256, 256, 0.0f, 0.0625f, 0.875f, 0.9375f},
                             // Cells that are not square, in a picture that is not square either.
                             CellCase{13, 10, 8, 12, 80, 48, 0.3f, 0.4f, 0.5f, 0.75f},
                             // A picture larger than its grid: the cells keep their pixel size.
                             CellCase{1, 2, 16, 16, 64, 64, 0.25f, 0.5f, 0.75f, 1.0f},
                             // An unreadable picture has no size: no cell, but no infinities either.
                             CellCase{20, 16, 16, 16, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f}));

TEST(GlyphCountTest, EmptyOrNegativeGridsHaveNoGlyphs)
{
    EXPECT_EQ(GLFont::glyphCount(16, 16), 256);
    EXPECT_EQ(GLFont::glyphCount(16, 8), 128);
    EXPECT_EQ(GLFont::glyphCount(0, 8), 0);
    EXPECT_EQ(GLFont::glyphCount(16, 0), 0);
    // Two negative factors must not multiply into a positive count.
    EXPECT_EQ(GLFont::glyphCount(-2, -3), 0);
    EXPECT_EQ(GLFont::glyphCount(100000, 100000), 0);
}

struct TextCase {
    const char* name;
    std::string text;
    int firstChar;
    int count;
    std::vector<unsigned> glyphs;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class GlyphIndicesTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(GlyphIndicesTest, SelectsOnlyGlyphsOfTheFont)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(GLFont::glyphIndices(c.text, c.firstChar, c.count), c.glyphs);
}

INSTANTIATE_TEST_SUITE_P(Texts, GlyphIndicesTest,
                         ::testing::Values(TextCase{"SpaceIsGlyphZero", " ", 32, 256, {0}},
                                           TextCase{"Letters", "A!z", 32, 256, {33, 1, 90}},
                                           TextCase{"Empty", "", 32, 256, {}},
                                           TextCase{"Code127IsTheLastPrintable", "\x7f", 32, 256, {95}},
                                           TextCase{"ControlCodesHaveNoGlyph", "a\tb\n", 32, 256, {65, 66}},
                                           // Bytes from 128 up are negative as signed characters: no glyph, even
                                           // though a 16 × 16 grid has cells for them.
                                           TextCase{"BytesAbove127HaveNoGlyph", "\xc3\xa9x\xff", 32, 256, {88}},
                                           // A small grid: codes past its last cell are left out, not run into
                                           // the display lists that follow the font's own.
                                           TextCase{"PastTheLastGlyph", " ~_", 32, 64, {0, 63}},
                                           // A font that was never initialised has no glyphs at all.
                                           TextCase{"Uninitialised", "Hello", 0, 0, {}}),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(PlacementTest, TextKeepsItsRelativePlaceWhateverTheViewport)
{
    struct Screen {
        int width, height;
    };
    for (const Screen s : {Screen{640, 400}, Screen{800, 600}, Screen{1600, 1200}}) {
        SCOPED_TRACE(s.width);
        const GLFont::Placement p = GLFont::placement(10, 20, s.width, s.height, 16, 16);
        // (10, 20) from the top-left of 800 × 600, y measured upwards in the viewport.
        EXPECT_FLOAT_EQ(p.originX / float(s.width), 10.0f / 800.0f);
        EXPECT_FLOAT_EQ(p.originY / float(s.height), 580.0f / 600.0f);
        // A glyph of 16 pixels is 16 virtual pixels high.
        EXPECT_FLOAT_EQ(p.scaleX * 16 / float(s.width), 16.0f / 800.0f);
        EXPECT_FLOAT_EQ(p.scaleY * 16 / float(s.height), 16.0f / 600.0f);
    }
}

TEST(PlacementTest, TextSizeScalesAgainstTheGlyphHeight)
{
    const GLFont::Placement normal = GLFont::placement(10, 300, 800, 600, 16, 16);
    const GLFont::Placement large = GLFont::placement(10, 300, 800, 600, 32, 16);
    EXPECT_FLOAT_EQ(normal.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(normal.scaleY, 1.0f);
    EXPECT_FLOAT_EQ(large.scaleX, 2.0f);
    EXPECT_FLOAT_EQ(large.scaleY, 2.0f);
    EXPECT_FLOAT_EQ(large.originX, 10.0f);
    EXPECT_FLOAT_EQ(large.originY, 300.0f);

    // Glyph cells of 32 pixels drawn at size 16 come out half size.
    EXPECT_FLOAT_EQ(GLFont::placement(0, 0, 800, 600, 16, 32).scaleY, 0.5f);
}

TEST(PlacementTest, FontWithoutGlyphHeightCollapsesInsteadOfDividingByZero)
{
    const GLFont::Placement p = GLFont::placement(10, 20, 800, 600, 16, 0);
    EXPECT_EQ(p.scaleX, 0.0f);
    EXPECT_EQ(p.scaleY, 0.0f);
    EXPECT_TRUE(std::isfinite(p.originX) && std::isfinite(p.originY));
}

TEST(GLFontTest, NullElementWarnsAndKeepsTheDefaults)
{
    GLFont font;
    MessageCapture cap;
    font.initialise(QDomElement());
    EXPECT_EQ(cap.messages(), std::vector<std::string>{"Could not initialize GLFont!"});
    EXPECT_EQ(font.glyphBase, 0u);
    EXPECT_EQ(font.image.textureId, 0u);
    EXPECT_EQ(font.firstChar, 0);
    EXPECT_EQ(font.columns, 16);
    EXPECT_EQ(font.rows, 16);
    EXPECT_EQ(font.glyphWidth, 16);
    EXPECT_EQ(font.glyphHeight, 16);
    EXPECT_EQ(font.advance, 10);
}

} // namespace
