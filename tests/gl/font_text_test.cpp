// Text on the 800 x 600 virtual screen lands at the same relative place, with
// the same relative size, whatever the viewport; a whole string drawn at once
// is exactly its glyphs drawn one by one.
#include "app/OffscreenGL.h"
#include "common/TestPaths.h"
#include "support/GLFont.h"
#include "support/GLState.h"

#include <QDomDocument>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

QRectF inkBox(const QImage& image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGreen(image.pixel(x, y)) > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    // Relative to the picture's size.
    return QRectF(double(left) / image.width(), double(top) / image.height(), double(right + 1 - left) / image.width(),
                  double(bottom + 1 - top) / image.height());
}

QRectF renderText(int width, int height)
{
    OffscreenGL gl(width, height);
    EXPECT_TRUE(gl.valid());
    gl.makeCurrent();
    QDomDocument doc;
    doc.setContent(QString("<FONT FILENAME=\"%1\" NUMX=\"16\" NUMY=\"16\" CWIDTH=\"32\" CHEIGHT=\"32\" CSPACE=\"15\"/>")
                       .arg(QString::fromStdString(sourcePath("Data/font.bmp"))));
    GLFont font;
    font.initialise(doc.documentElement());
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glColor3f(0.2f, 1.0f, 0.2f);
    font.setScreenSize(width, height);
    font.setTextSize(32);
    font.printText(200, 300, "Velmora 2026");
    const QRectF box = inkBox(gl.grab());
    font.destroy();
    return box;
}

TEST(FontText, SameRelativePlaceInTwoViewportSizes)
{
    const QRectF small = renderText(400, 300);
    const QRectF large = renderText(1000, 750);
    ASSERT_FALSE(small.isEmpty()) << "no text drawn";
    ASSERT_FALSE(large.isEmpty()) << "no text drawn";
    // A few pixels of rounding at the smaller size.
    EXPECT_NEAR(small.left(), large.left(), 0.01);
    EXPECT_NEAR(small.top(), large.top(), 0.02);
    EXPECT_NEAR(small.width(), large.width(), 0.02);
    EXPECT_NEAR(small.height(), large.height(), 0.02);
    // x = 200 of 800 is a quarter of the way across; the line sits around the middle.
    EXPECT_NEAR(small.left(), 0.25, 0.02);
    EXPECT_GT(small.top(), 0.35);
    EXPECT_LT(small.top() + small.height(), 0.55);
}

// A string is drawn in one call; it must give the picture its glyphs' own
// display lists give, called one after another, each moving the next along.
TEST(FontText, AStringInOneDrawIsItsGlyphsOneByOne)
{
    struct Case {
        int width, height;
        float x, y, size;
        const char* text;
    };
    const Case cases[] = {
        {800, 600, 10.0f, 20.0f, 16.0f, "12.40 FPS, low Quality (minimum is low Quality), 40.000 km fog view"},
        {1000, 750, 200.0f, 300.0f, 32.0f, "Velmora 2026 ~!@#$%^&*()_+{}|:<>?"},
        {333, 517, 3.5f, 77.25f, 16.0f, "Heading 180, pitch -12, bank +0 degrees"},
    };
    for (const Case& c : cases) {
        OffscreenGL gl(c.width, c.height);
        ASSERT_TRUE(gl.valid());
        gl.makeCurrent();
        QDomDocument doc;
        doc.setContent(
            QString("<FONT FILENAME=\"%1\" NUMX=\"16\" NUMY=\"16\" CWIDTH=\"32\" CHEIGHT=\"32\" CSPACE=\"15\"/>")
                .arg(QString::fromStdString(sourcePath("Data/font.bmp"))));
        GLFont font;
        font.initialise(doc.documentElement());
        ASSERT_NE(font.glyphBase, 0u);
        font.setScreenSize(c.width, c.height);
        font.setTextSize(c.size);
        auto clear = [&] {
            glViewport(0, 0, c.width, c.height);
            glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glColor3f(1.0f, 0.9f, 0.3f);
        };
        clear();
        font.printText(c.x, c.y, c.text);
        const QImage once = gl.grab();

        clear();
        // The same state and placement, then the glyphs' own lists.
        font.printText(c.x, c.y, "");
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, c.width, 0, c.height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        const GLFont::Placement p = GLFont::placement(c.x, c.y, c.width, c.height, c.size, 32);
        glTranslatef(p.originX, p.originY, 0.0f);
        glScalef(p.scaleX, p.scaleY, 1.0f);
        glBindTexture(GL_TEXTURE_2D, font.image.textureId);
        const std::vector<unsigned> glyphs = GLFont::glyphIndices(c.text, 32, 256);
        glListBase(font.glyphBase);
        glCallLists(static_cast<GLsizei>(glyphs.size()), GL_UNSIGNED_INT, glyphs.data());
        glListBase(0);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        const QImage oneByOne = gl.grab();

        // The one draw places glyph n at n advances in one step where the lists
        // add the advance to the matrix glyph by glyph: the float sums may part
        // in the last bit, and a filtered texel then by one level.
        int inked = 0, differing = 0, largest = 0;
        const QRgb background = once.pixel(c.width - 1, 0);
        for (int y = 0; y < once.height(); ++y)
            for (int x = 0; x < once.width(); ++x) {
                const QRgb a = once.pixel(x, y), b = oneByOne.pixel(x, y);
                inked += a != background;
                differing += a != b;
                largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(largest, 1) << c.text;
        EXPECT_LE(differing * 20, inked) << c.text;
        EXPECT_GT(inked, 500) << "no text drawn: " << c.text;
        font.destroy();
    }
}

} // namespace
