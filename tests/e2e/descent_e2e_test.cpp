// A descent in the real window: warp to the Moon from the destination list,
// thrust with the keys, and every frame the window draws on the way down is
// read back and searched for space showing through the ground.
#include "ProgramDriver.h"
#include "app/Attitude.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "bodies/NyPlanet.h"
#include "common/GroundHoles.h"
#include "scene/C3DCamera.h"
#include "terrain/PatchBuilds.h"
#include "support/MathConstants.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The frame just drawn, from the back buffer, before the window swaps it.
QImage readFrame(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    return image.mirrored();
}

// Patches built in the frame, and on worker threads as the program builds them.
class EndToEndDescent : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { PatchBuilds::setWorkers(GetParam()); }
    void TearDown() override { PatchBuilds::setWorkers(0); }
};

TEST_P(EndToEndDescent, NoFrameOfAFastDescentOverTheMoonShowsSpaceThroughTheGround)
{
    ProgramDriver program;
    ASSERT_TRUE(program.loaded());
    NyVelmora& window = program.window();
    NyGameEngine& engine = program.engine();

    // To the Moon as a pilot gets there: the list, then Fly.
    program.click(window.planetchoice);
    program.key("M Down Return");
    ASSERT_EQ(window.planetchoice->currentText().toStdString(), "Moon");
    program.click(window.fly_button);
    auto* moon = dynamic_cast<NyPlanet*>(engine.system.findBody("Moon"));
    ASSERT_NE(moon, nullptr);
    ASSERT_EQ(engine.player->parent, moon);

    // From there straight to 400 m over the day side, level and 4 degrees
    // down, with space drawn in magenta: a hole shows it, a shadow is black.
    program.key("i");
    engine.clearColour[0] = engine.clearColour[2] = 1.0f;
    const Vector3d sun = moon->inverseRotationIn(nullptr).transformVector(-moon->worldPosition()).normalized();
    const Vector3d north(0.0, 1.0, 0.0);
    const Vector3d east = north.cross(sun).normalized();
    const Vector3d up = (sun + north * 0.3 + east * 0.4).normalized();
    const Vector3d level = ((north - east) - up * (north - east).dot(up)).normalized();
    const double pitch = 4.0 * math::pi / 180.0;
    C3DObject& jet = *engine.player;
    jet.position = up * (moon->radius + 3000.0);
    jet.orientation = lookRotation(level * std::cos(pitch) - up * std::sin(pitch), up);
    jet.speed = 0.0;
    program.pump(1500); // the terrain below refines
    jet.position += up * (400.0 - moon->distanceTo(engine.camera.get()));
    program.pump(1000);

    int frames = 0, worst = 0, worstFrame = -1;
    QImage worstImage;
    engine.frameDrawn = [&] {
        const QImage image = readFrame(engine.viewWidth, engine.viewHeight);
        const int holes = spaceThroughTheGround(image);
        if (holes > worst) {
            worst = holes;
            worstFrame = frames;
            worstImage = image;
        }
        ++frames;
    };
    program.clickView();
    program.key("5 Up"); // 1000 m/s
    ASSERT_EQ(jet.speed, 1000.0);
    QElapsedTimer clock;
    clock.start();
    while (moon->distanceTo(engine.camera.get()) > 20.0 && clock.elapsed() < 15000)
        program.pump(50);
    engine.frameDrawn = nullptr;
    program.key("space");

    // The worst frame is kept where the test pictures go, and on a failure in
    // the temporary folder, so a hole can be looked at.
    QString kept;
    if (const char* dir = std::getenv("VELMORA_TEST_PICTURES"))
        kept = QString::fromLocal8Bit(dir) + "/descent-worst.png";
    else if (worst > 0)
        kept = QDir::temp().filePath(
            QString("velmora-descent-worst-%1-%2.png").arg(QCoreApplication::applicationPid()).arg(GetParam()));
    if (!kept.isEmpty() && !worstImage.isNull())
        worstImage.save(kept);
    EXPECT_GT(frames, 10) << "too few frames on the way down to say much";
    EXPECT_LT(moon->distanceTo(engine.camera.get()), 100.0) << "the descent did not get low";
    EXPECT_EQ(worst, 0) << "space seen through the ground, most in frame " << worstFrame << " of " << frames << " ("
                        << kept.toStdString() << ")";
}

INSTANTIATE_TEST_SUITE_P(Builds, EndToEndDescent, ::testing::Values(0, -1), [](const auto& info) {
    return info.param == 0 ? std::string("InTheFrame") : std::string("OnWorkers");
});

} // namespace
