// Text on the 800 x 600 virtual screen lands at the same relative place, with
// the same relative size, whatever the viewport.
#include "app/OffscreenGL.h"
#include "common/TestPaths.h"
#include "support/GLFont.h"

#include <QDomDocument>
#include <GL/gl.h>
#include <gtest/gtest.h>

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

} // namespace
