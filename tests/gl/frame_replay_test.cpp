// A recorded frame drawn again alone: the benchmark's raw draw of the engine's
// own triangles must be exactly the engine's picture, and the engine must draw
// on unchanged after it.
#include "app/FrameReplay.h"
#include "planet_scene.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(FrameReplay, TheReplayIsTheFramePixelForPixel)
{
    PlanetScene scene;
    ASSERT_TRUE(scene.start()) << "no offscreen OpenGL";
    NyGameEngine& engine = *scene.eng;
    engine.showInfo = false;
    engine.qualityLocked = true;
    engine.timeSpeedup = 0.0;
    for (int i = 0; i < 20; ++i) {
        engine.advanceFrame(10);
        engine.renderFrame(10);
    }
    FrameReplay replay;
    ASSERT_TRUE(replay.record(engine, 10));
    glFinish();
    const QImage frame = scene.grab();
    ASSERT_NE(frame.pixel(0, 0), frame.pixel(PlanetScene::width / 2, PlanetScene::height - 1))
        << "the start view shows more than one colour";

    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    replay.replay();
    glFinish();
    EXPECT_EQ(scene.grab(), frame);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The replay ends in the state the frame ended in: the engine's next
    // frame, with nothing moved, is the same picture.
    engine.renderFrame(10);
    glFinish();
    EXPECT_EQ(scene.grab(), frame);
}

TEST(FrameReplay, NoRecordingInsideAnotherList)
{
    PlanetScene scene;
    ASSERT_TRUE(scene.start()) << "no offscreen OpenGL";
    const GLuint outer = glGenLists(1);
    glNewList(outer, GL_COMPILE);
    FrameReplay replay;
    EXPECT_FALSE(replay.record(*scene.eng, 10));
    EXPECT_FALSE(replay.recorded());
    glEndList();
    glDeleteLists(outer, 1);
    while (glGetError() != GL_NO_ERROR) { }
}

} // namespace
