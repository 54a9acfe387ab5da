// The loading screen drawn offscreen as the engine leaves the state after
// initializeGL (back-face culling on): the planet's picture over the whole
// view, the message in white, the message on the debug output.
#include "app/NyGameEngine.h"
#include "app/LoadingScreen.h"
#include "common/MessageCapture.h"
#include "app/OffscreenGL.h"
#include "support/CImage.h"

#include <QDomDocument>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

struct LoadingScreen : ::testing::Test {
    OffscreenGL gl{400, 300};
    NyGameEngine engine;
    QTemporaryDir dir;
    CImage picture;

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
        ASSERT_TRUE(dir.isValid());
        gl.makeCurrent();
        engine.initializeGL();
        engine.resizeGL(gl.width(), gl.height());

        // A block font: every printable glyph a solid white square.
        QImage font(256, 256, QImage::Format_RGB32);
        font.fill(Qt::black);
        QPainter painter(&font);
        for (int cell = 1; cell < 240; ++cell)
            painter.fillRect((cell % 16) * 16, (cell / 16) * 16, 16, 16, Qt::white);
        painter.end();
        const QString fontPath = dir.filePath("blockfont.bmp");
        ASSERT_TRUE(font.save(fontPath, "BMP"));
        QDomDocument doc;
        QDomElement element = doc.createElement("FONT");
        element.setAttribute("FILENAME", fontPath);
        for (const char* key : {"NUMX", "NUMY", "CWIDTH", "CHEIGHT"})
            element.setAttribute(key, "16");
        element.setAttribute("CSPACE", "10");
        engine.font.initialise(element);
        engine.font.setScreenSize(gl.width(), gl.height());

        // The planet's picture: plain green.
        picture.clear();
        unsigned char* p = picture.allocate(8, 8, GL_RGB);
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 64; ++i) {
            p[3 * i] = 0;
            p[3 * i + 1] = 200;
            p[3 * i + 2] = 0;
        }
        picture.upload(1);
    }
    void TearDown() override { picture.release(); }

    QImage screen()
    {
        gl.makeCurrent();
        QImage image(gl.width(), gl.height(), QImage::Format_RGB888);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int row = 0; row < gl.height(); ++row)
            glReadPixels(0, gl.height() - 1 - row, gl.width(), 1, GL_RGB, GL_UNSIGNED_BYTE, image.scanLine(row));
        return image;
    }
};

TEST_F(LoadingScreen, PictureOverTheViewAndTheMessageInWhite)
{
    MessageCapture cap;
    showLoadingMessage("Please wait! Initializing planet: Earth ...", &picture);
    EXPECT_EQ(loadingMessage, "Please wait! Initializing planet: Earth ...");
    EXPECT_TRUE(cap.contains("Please wait! Initializing planet: Earth ..."));

    const QImage image = screen();
    // Corners and the middle of the picture: green.
    for (const QPoint p : {QPoint(1, 1), QPoint(398, 1), QPoint(1, 298), QPoint(398, 298), QPoint(300, 100)})
        EXPECT_EQ(image.pixel(p), qRgb(0, 200, 0)) << p.x() << "," << p.y();
    // The first glyph, size 32 at (10, 300) of the 800 × 600 text screen,
    // which this 400 × 300 view shows at half scale.
    EXPECT_EQ(image.pixel(10, 142), qRgb(255, 255, 255));
}

TEST_F(LoadingScreen, WithoutAPictureTheViewIsBlack)
{
    showLoadingMessage("Please wait!", nullptr);
    const QImage image = screen();
    EXPECT_EQ(image.pixel(300, 100), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(10, 142), qRgb(255, 255, 255));
}

} // namespace
