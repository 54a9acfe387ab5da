// What the pilot sees, in the real window with real input: a warp arrives
// with a level horizon, and a planet stays round in a wide window at 90 degrees.
#include "ProgramDriver.h"
#include "app/Attitude.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "bodies/NyPlanet.h"
#include "scene/C3DCamera.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// With VELMORA_TEST_PICTURES set, the pictures a test judged are kept there.
void keep(const QImage& image, const char* name)
{
    if (const char* dir = std::getenv("VELMORA_TEST_PICTURES"))
        image.save(QString::fromLocal8Bit(dir) + "/" + name);
}

int difference(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The first row, from the top, where a column leaves the sky's colour for
// good (three rows in a row); -1 if it never does.
int horizonRow(const QImage& image, int x)
{
    const QRgb sky = image.pixel(x, 4);
    for (int y = 5; y + 3 < image.height(); ++y) {
        bool ground = true;
        for (int k = 0; k < 3; ++k)
            ground = ground && difference(image.pixel(x, y + k), sky) > 90;
        if (ground)
            return y;
    }
    return -1;
}

TEST(EndToEndView, WarpToAnAreaArrivesWithALevelHorizon)
{
    ProgramDriver program;
    ASSERT_TRUE(program.loaded());
    NyVelmora& window = program.window();
    C3DBase* earth = program.engine().system.findBody("Earth");
    ASSERT_NE(earth, nullptr);
    if (earth->children.empty())
        GTEST_SKIP() << "the demo Earth has no terrain areas (elevation data not built)";
    // Roll the jet hard first: the warp must not keep it.
    program.engine().player->orientation =
        program.engine().player->orientation * CDoubleQuaternion::fromAxisAngle(Vector3d(0, 0, 1), 1.4);
    program.click(window.planetchoice);
    program.key("E Return");
    ASSERT_GT(window.DEMchoice->count(), 1);
    EXPECT_EQ(window.DEMchoice->itemText(0), "Earth"); // the body itself is offered first
    const int alps = window.DEMchoice->findText("Alps");
    if (alps < 0)
        GTEST_SKIP() << "no Alps area in the demo world";
    program.click(window.DEMchoice);
    program.key("Home");
    for (int i = 0; i < alps; ++i)
        program.key("Down");
    program.key("Return");
    ASSERT_EQ(window.DEMchoice->currentText(), "Alps");
    program.click(window.fly_button);
    program.key("i"); // no text over the picture
    program.pump(1500); // the terrain refines
    program.key("F2");
    const QImage frame(program.workDir() + "/frame001.jpg");
    ASSERT_FALSE(frame.isNull());
    keep(frame, "warp-alps.jpg");

    const NyGameEngine& engine = program.engine();
    const Attitude a =
        attitudeOf(engine.player->orientationIn(nullptr), engine.player->worldPosition() - earth->worldPosition(),
                   earth->orientationIn(nullptr).axisY());
    EXPECT_NEAR(a.roll, 0.0, 0.5);
    EXPECT_NEAR(a.pitch, -15.0, 0.5);

    // In the picture: sky above, ground below, the boundary as high on the
    // left as on the right.
    const int left = horizonRow(frame, frame.width() / 5);
    const int right = horizonRow(frame, frame.width() * 4 / 5);
    ASSERT_GT(left, frame.height() / 20) << "no sky on the left";
    ASSERT_GT(right, frame.height() / 20) << "no sky on the right";
    ASSERT_LT(left, frame.height() * 19 / 20) << "no ground on the left";
    ASSERT_LT(right, frame.height() * 19 / 20) << "no ground on the right";
    EXPECT_LE(std::abs(left - right), frame.height() / 25) << "left " << left << ", right " << right;
}

TEST(EndToEndView, PlanetIsRoundInAWideWindowAtNinetyDegrees)
{
    ProgramDriver program(1260, 600); // the view below the tool row is about 21:9
    ASSERT_TRUE(program.loaded());
    NyGameEngine& engine = program.engine();
    auto* earth = dynamic_cast<NyPlanet*>(engine.system.findBody("Earth"));
    ASSERT_NE(earth, nullptr);
    program.clickView();
    program.key("i Next Next Next Next Next Next Next Next Next"); // Page Down up to 90 degrees
    EXPECT_EQ(engine.fieldOfView, 90.0);

    // Four radii out on the day side, facing the centre.
    const Vector3d centre = earth->worldPosition();
    const Vector3d towardsSun = (-centre).normalized();
    engine.player->parent = nullptr;
    engine.player->speed = 0.0;
    engine.player->position = centre + towardsSun * (4.0 * earth->radius);
    engine.player->orientation = lookRotation(-towardsSun, Vector3d(0, 1, 0));
    program.pump(1000);
    program.key("F2");
    const QImage frame(program.workDir() + "/frame001.jpg");
    ASSERT_FALSE(frame.isNull());
    keep(frame, "wide-window.jpg");
    ASSERT_GT(double(frame.width()) / frame.height(), 2.0) << "the view is not wide";

    // The lit disc: runs of bright pixels across and down (stars are single points).
    auto bright = [&](int x, int y) {
        const QRgb p = frame.pixel(x, y);
        return std::max({qRed(p), qGreen(p), qBlue(p)}) > 40;
    };
    int top = frame.height(), bottom = -1, leftmost = frame.width(), rightmost = -1;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x + 4 < frame.width(); ++x)
            if (y + 4 < frame.height() && bright(x, y) && bright(x + 1, y) && bright(x + 2, y) && bright(x + 3, y) &&
                bright(x + 4, y) && bright(x, y + 1) && bright(x, y + 2) && bright(x, y + 3) && bright(x, y + 4)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y + 4);
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x + 4);
            }
    ASSERT_GT(bottom, top) << "no planet in view";
    const double width = rightmost - leftmost + 1, height = bottom - top + 1;
    EXPECT_GT(height, frame.height() / 8.0);
    EXPECT_NEAR(width / height, 1.0, 0.04) << width << " x " << height;
}

} // namespace
