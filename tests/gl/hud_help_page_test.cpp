// The help page and the heads-up lines drawn offscreen with a block font
// (every printable glyph a solid square): light blue where there is no text,
// text in the right colour exactly where the lines are.
#include "app/HeadsUpDisplay.h"
#include "app/HelpPage.h"
#include "app/NyGameEngine.h"
#include "scene/C3DCamera.h"
#include "app/OffscreenGL.h"
#include "support/GLState.h"

#include <QDomDocument>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

// 16 × 16 cells of 16 pixels: white squares for the printable glyphs, black
// (keyed out) for the space and the unused last row, whose corner is the key.
QString writeBlockFont(const QTemporaryDir& dir)
{
    QImage picture(256, 256, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    for (int cell = 1; cell < 240; ++cell)
        painter.fillRect((cell % 16) * 16, (cell / 16) * 16, 16, 16, Qt::white);
    painter.end();
    const QString path = dir.filePath("blockfont.bmp");
    picture.save(path, "BMP");
    return path;
}

struct ScreenText : ::testing::Test {
    OffscreenGL gl{800, 600};
    NyGameEngine engine;
    QTemporaryDir dir;
    GLState replacing;

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
        ASSERT_TRUE(dir.isValid());
        gl.makeCurrent();
        engine.initializeGL();
        engine.resizeGL(gl.width(), gl.height());
        QDomDocument doc;
        QDomElement font = doc.createElement("FONT");
        font.setAttribute("FILENAME", writeBlockFont(dir));
        font.setAttribute("NUMX", "16");
        font.setAttribute("NUMY", "16");
        font.setAttribute("CWIDTH", "16");
        font.setAttribute("CHEIGHT", "16");
        font.setAttribute("CSPACE", "10");
        engine.font.initialise(font);
        engine.font.setScreenSize(gl.width(), gl.height());
        // Whatever texture mode the scene's last pass drew with.
        replacing.textures[0] = true;
        replacing.textureModes[0] = GL_REPLACE;
        replacing.apply();
        if (const char* out = std::getenv("VELMORA_TEST_PICTURES"))
            pictureDir = out;
    }

    void keep(const QImage& image, const char* name) const
    {
        if (!pictureDir.isEmpty())
            image.save(pictureDir + "/" + name);
    }

    // Centre of the first printed glyph of a line on the 800 × 600 screen
    // (which the viewport matches pixel for pixel).
    static QPoint firstGlyph(float size, float x, float y, const std::string& text)
    {
        const std::size_t skip = text.find_first_not_of(' ');
        const float scale = size / 16.0f;
        return {int(x + (float(skip) * 10.0f + 7.0f) * scale), int(y - 8.0f * scale)};
    }

    static bool near(QRgb pixel, int r, int g, int b)
    {
        return std::abs(qRed(pixel) - r) <= 2 && std::abs(qGreen(pixel) - g) <= 2 && std::abs(qBlue(pixel) - b) <= 2;
    }

    // The colour buffer as it would show in the window: the page is cleared
    // with alpha 0, which an image with alpha would turn into transparent black.
    QImage screen()
    {
        gl.makeCurrent();
        QImage image(gl.width(), gl.height(), QImage::Format_RGB888);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int row = 0; row < gl.height(); ++row)
            glReadPixels(0, gl.height() - 1 - row, gl.width(), 1, GL_RGB, GL_UNSIGNED_BYTE, image.scanLine(row));
        return image;
    }

    QString pictureDir;
};

TEST_F(ScreenText, HelpPageIsLightBlueWithBlackLines)
{
    HelpPage::draw(engine.font, engine);
    const QImage image = screen();
    keep(image, "help-page.png");

    for (const HelpPage::Line& line : HelpPage::lines(HelpPage::settingsOf(engine))) {
        const QPoint p = firstGlyph(line.size, line.x, line.y, line.text);
        EXPECT_TRUE(near(image.pixel(p), 0, 0, 0)) << line.text << " at " << p.x() << "," << p.y();
        // Left of the text (x = 10 lines start further left) stays clear.
        EXPECT_TRUE(near(image.pixel(4, p.y()), 179, 230, 255)) << line.text;
    }
    // Rows between two lines and below the last one are clear across the page.
    const auto lines = HelpPage::lines(HelpPage::settingsOf(engine));
    for (int y : {int(lines[1].y - lines[1].size) - 2, int(lines.back().y) + 3})
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_TRUE(near(image.pixel(x, y), 179, 230, 255)) << x << "," << y;
}

TEST_F(ScreenText, HudLinesInASteadyColourWithADarkOutlineOnlyWhenShown)
{
    HeadsUpDisplay hud;
    hud.setStereoLine(0.1, 4.0);
    hud.setTriangleLine(1000, 3, 0);
    const auto c = HeadsUpDisplay::textColour;
    const int r = int(c[0] * 255 + 0.5f), g = int(c[1] * 255 + 0.5f), b = int(c[2] * 255 + 0.5f);

    // On black and on white: the same colour every time, and on white a dark
    // rim just left of the first glyph keeps it readable.
    for (float background : {0.0f, 1.0f}) {
        glClearColor(background, background, background, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        hud.draw(engine.font, true, true);
        const QImage image = screen();
        keep(image, background == 0.0f ? "hud-on-black.png" : "hud-on-white.png");
        // The help hint at y = 140 and the stereo line at y = 180.
        for (const auto& [y, first] : {std::pair{140.0f, "P"}, std::pair{180.0f, "E"}}) {
            const QPoint p = firstGlyph(16, 10, y, first);
            EXPECT_TRUE(near(image.pixel(p), r, g, b)) << background << " " << first;
            int darkRim = 0;
            for (int x = 0; x < p.x(); ++x)
                darkRim += qGray(image.pixel(x, p.y())) < 60 ? 1 : 0;
            if (background == 1.0f)
                EXPECT_GE(darkRim, 1) << first;
        }
        // The date line is still empty: nothing at y = 20.
        EXPECT_TRUE(near(image.pixel(firstGlyph(16, 10, 20, "D")), int(background * 255), int(background * 255),
                         int(background * 255)));
    }

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    hud.draw(engine.font, false, true);
    const QImage hidden = screen();
    for (int y = 0; y < hidden.height(); y += 3)
        for (int x = 0; x < hidden.width(); x += 3)
            ASSERT_TRUE(near(hidden.pixel(x, y), 0, 0, 0)) << x << "," << y;
    // The text changes the texture mode only through the state type, so a
    // pass that names the scene's mode again gets it.
    replacing.apply();
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_REPLACE);
}

TEST_F(ScreenText, EngineFrameBuildsTheLinesAndPrintsThemOnlyWhenShown)
{
    engine.player = std::make_unique<C3DObject>();
    engine.camera = std::make_unique<C3DCamera>();
    engine.camera->setParent(engine.player.get());
    engine.player->speed = 3.0;
    engine.showInfo = false;
    // A little over a second of frames: the slow lines are due once.
    for (int i = 0; i < 102; ++i)
        engine.renderFrame(10);
    EXPECT_EQ(engine.hud.speed, "Speed  3.000 m/s (0.00 * c)");
    // 99 passes counted in the first second (the crossing pass belongs to the
    // next), and the quality has risen one step.
    EXPECT_EQ(engine.hud.rate, "99.00 FPS, medium Quality (minimum is low Quality), 40.000 km fog view");
    EXPECT_EQ(engine.hud.sun, " 0.000 nm to Sun, Camera in free space");
    EXPECT_EQ(engine.hud.triangles, "         0 Triangles,  0 LODmin,  0 lineLOD");
    const QImage hidden = screen();
    for (int y = 0; y < hidden.height(); y += 5)
        for (int x = 0; x < hidden.width(); x += 5)
            ASSERT_TRUE(near(hidden.pixel(x, y), 0, 0, 0)) << x << "," << y;

    engine.showInfo = true;
    engine.renderFrame(10);
    const QImage shown = screen();
    const QRgb hint = shown.pixel(firstGlyph(16, 10, 140, "P"));
    EXPECT_EQ(qRed(hint), 255);
    EXPECT_NEAR(qGreen(hint), int(HeadsUpDisplay::textColour[1] * 255 + 0.5f), 2);
}

TEST_F(ScreenText, EngineFrameShowsTheHelpPageInsteadOfTheScene)
{
    engine.worldLoaded = true;
    engine.showHelp = true;
    engine.paintGL();
    const QImage image = screen();
    EXPECT_TRUE(near(image.pixel(795, 595), 179, 230, 255));
    const HelpPage::Line first = HelpPage::lines({}).front();
    EXPECT_TRUE(near(image.pixel(firstGlyph(first.size, first.x, first.y, "D")), 0, 0, 0));
}

} // namespace
