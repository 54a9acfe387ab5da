// F2: numbered JPEG files of the last drawn frame in the working directory.
#include "app/NyGameEngine.h"
#include "common/MessageCapture.h"
#include "app/OffscreenGL.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

struct Capture : ::testing::Test {
    OffscreenGL gl{641, 403};
    NyGameEngine engine;
    QTemporaryDir dir;
    QString previous = QDir::currentPath();

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        ASSERT_TRUE(dir.isValid());
        QDir::setCurrent(dir.path());
        gl.makeCurrent();
        engine.initializeGL();
        engine.resizeGL(gl.width(), gl.height());
        // A frame to capture: left half red, right half blue.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(320, 0, 321, 403);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    void TearDown() override { QDir::setCurrent(previous); }
};

TEST_F(Capture, SizeRoundedDownAndNumberedAcrossMonoAndStereo)
{
    engine.captureFrame();
    engine.stereo = true;
    engine.captureFrame();

    QImage mono(dir.filePath("frame001.jpg"));
    ASSERT_FALSE(mono.isNull());
    EXPECT_EQ(mono.size(), QSize(640, 400));
    const QColor left = mono.pixelColor(100, 200), right = mono.pixelColor(540, 200);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 60);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 60);

    // A stereo capture is a JPEG too, under the .jps name.
    const QImage pair(dir.filePath("frame002.jps"), "JPEG");
    EXPECT_EQ(pair.size(), QSize(640, 400));
    EXPECT_FALSE(QFile::exists(dir.filePath("frame002.jpg")));
}

TEST_F(Capture, NothingAfterNineHundredNinetyNine)
{
    engine.captureCount = 998;
    engine.captureFrame();
    EXPECT_TRUE(QFile::exists(dir.filePath("frame999.jpg")));
    engine.captureFrame();
    EXPECT_EQ(engine.captureCount, 1000);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(Capture, UnwritableFileWarnsAndUsesTheNumberUp)
{
    // A folder in the file's place cannot be opened for writing, whoever runs the test.
    ASSERT_TRUE(QDir(dir.path()).mkdir("frame001.jpg"));
    MessageCapture messages;
    engine.captureFrame();
    EXPECT_EQ(engine.captureCount, 1);
    EXPECT_FALSE(messages.messages().empty());
    engine.captureFrame();
    EXPECT_TRUE(QFileInfo(dir.filePath("frame002.jpg")).isFile());
}

TEST_F(Capture, NumberingContinuesAfterFramesAlreadyThere)
{
    // A new run must not overwrite the pictures of the last one.
    struct Case {
        QStringList existing;
        bool stereo;
        const char* next;
    } cases[] = {
        {{}, false, "frame001.jpg"},
        {{"frame004.jpg"}, false, "frame005.jpg"},
        {{"frame002.jpg", "frame010.jps"}, false, "frame011.jpg"},
        {{"frame007.jpg"}, true, "frame008.jps"},
        // Names that only look alike do not count.
        {{"frame12.jpg", "frameabc.jpg", "frame020.png", "myframe030.jpg"}, false, "frame001.jpg"},
    };
    for (const auto& c : cases) {
        QTemporaryDir run;
        ASSERT_TRUE(run.isValid());
        QDir::setCurrent(run.path());
        for (const QString& name : c.existing) {
            QFile f(run.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        NyGameEngine fresh;
        fresh.resizeGL(gl.width(), gl.height());
        fresh.stereo = c.stereo;
        fresh.requestCapture(); // no window: saved at once
        EXPECT_TRUE(QFileInfo(run.filePath(c.next)).size() > 0) << c.next;
        // The heads-up display names the file that was written.
        EXPECT_NE(fresh.hud.notice.find(c.next), std::string::npos) << fresh.hud.notice;
        EXPECT_EQ(fresh.hud.notice.rfind("Saved ", 0), 0u) << fresh.hud.notice;
    }
}

TEST_F(Capture, NoticeSaysWhenNothingWasSaved)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("frame001.jpg"));
    engine.captureFrame();
    EXPECT_EQ(engine.hud.notice.rfind("Could not save ", 0), 0u) << engine.hud.notice;
    {
        QFile last(dir.filePath("frame999.jpg"));
        ASSERT_TRUE(last.open(QIODevice::WriteOnly));
    }
    engine.captureFrame();
    EXPECT_EQ(engine.hud.notice, "No frame saved: frame999 is the last number");
}

} // namespace
