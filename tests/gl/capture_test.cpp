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

    void SetUp() override {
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

TEST_F(Capture, SizeRoundedDownAndNumberedAcrossMonoAndStereo) {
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

TEST_F(Capture, NothingAfterNineHundredNinetyNine) {
    engine.captureCount = 998;
    engine.captureFrame();
    EXPECT_TRUE(QFile::exists(dir.filePath("frame999.jpg")));
    engine.captureFrame();
    EXPECT_EQ(engine.captureCount, 1000);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(Capture, UnwritableFileWarnsAndUsesTheNumberUp) {
    // A folder in the file's place cannot be opened for writing, whoever runs the test.
    ASSERT_TRUE(QDir(dir.path()).mkdir("frame001.jpg"));
    MessageCapture messages;
    engine.captureFrame();
    EXPECT_EQ(engine.captureCount, 1);
    EXPECT_FALSE(messages.messages().empty());
    engine.captureFrame();
    EXPECT_TRUE(QFileInfo(dir.filePath("frame002.jpg")).isFile());
}

} // namespace
