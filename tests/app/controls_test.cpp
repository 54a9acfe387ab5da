// The engine's key table and the hand-over of other keys and drags to the
// steering target.
#include "app/Attitude.h"
#include "app/NyGameEngine.h"
#include "scene/C3DCamera.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// Fixture for the key and drag tests: each test starts from a fresh engine with a player of
// bounding radius 10 and a camera parented to it, 20 units out along +z, the offset that the R key
// is expected to restore.
struct Controls : ::testing::Test {
    NyGameEngine engine;

    void SetUp() override
    {
        engine.player = std::make_unique<C3DObject>();
        engine.player->boundingRadius = 10.0;
        engine.camera = std::make_unique<C3DCamera>();
        // The camera must be parented to the player so that, in look-around mode, steering the
        // camera stays relative to the player.
        engine.camera->setParent(engine.player.get());
        engine.camera->position = Vector3d(0, 0, 20);
    }

    // Sends `times` separate KeyPress events synchronously, so the engine has handled every press
    // before this returns; no KeyRelease is sent.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QKeyEvent e(QEvent::KeyPress, key, mods);
            QCoreApplication::sendEvent(&engine, &e);
        }
    }
    // A press at `from` and one move to `to`, both handled synchronously; the move carries
    // `buttons` as the held state, and no release follows.
    void drag(QPoint from, QPoint to, Qt::MouseButtons buttons)
    {
        QMouseEvent down(QEvent::MouseButtonPress, from, from, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&engine, &down);
        QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&engine, &move);
    }
};

TEST_F(Controls, ClampedSettings)
{
    // Each row sets a start value, presses a key some number of times and reads the setting back.
    // From 100, four Z presses reach 1000000 (×10 each); a fifth must stay there. Six Shift+Z
    // presses go 100, 10, 1, 0.1, 0.01 and then stay at 0.01. The other rows start one step from a
    // limit and expect the clamp, or for G the wrap from 23 back to 0.
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        int presses;
        std::function<void(NyGameEngine&)> before;
        std::function<double(const NyGameEngine&)> read;
        double expected;
    } cases[] = {
        {"Z x4 from 100", Qt::Key_Z, Qt::NoModifier, 4, [](auto& e) { e.timeSpeedup = 100; },
         [](auto& e) { return e.timeSpeedup; }, 1000000.0},
        {"Z x5 stays at the top", Qt::Key_Z, Qt::NoModifier, 5, [](auto& e) { e.timeSpeedup = 100; },
         [](auto& e) { return e.timeSpeedup; }, 1000000.0},
        {"Shift+Z x6 from 100", Qt::Key_Z, Qt::ShiftModifier, 6, [](auto& e) { e.timeSpeedup = 100; },
         [](auto& e) { return e.timeSpeedup; }, 0.01},
        {"Q at 5 stays", Qt::Key_Q, Qt::NoModifier, 1, [](auto& e) { e.minQuality = 5; },
         [](auto& e) { return double(e.minQuality); }, 5},
        {"Shift+Q at 0 stays", Qt::Key_Q, Qt::ShiftModifier, 1, [](auto& e) { e.minQuality = 0; },
         [](auto& e) { return double(e.minQuality); }, 0},
        {"G from 23 wraps", Qt::Key_G, Qt::NoModifier, 1, [](auto& e) { e.markLevel = 23; },
         [](auto& e) { return double(e.markLevel); }, 0},
        {"Page Down from 88", Qt::Key_PageDown, Qt::NoModifier, 1, [](auto& e) { e.fieldOfView = 88; },
         [](auto& e) { return e.fieldOfView; }, 90},
        {"Page Up from 12", Qt::Key_PageUp, Qt::NoModifier, 1, [](auto& e) { e.fieldOfView = 12; },
         [](auto& e) { return e.fieldOfView; }, 10},
        {"D at 9.95", Qt::Key_D, Qt::NoModifier, 1, [](auto& e) { e.screenDistance = 9.95; },
         [](auto& e) { return e.screenDistance; }, 10},
        {"Shift+D at 0.15", Qt::Key_D, Qt::ShiftModifier, 1, [](auto& e) { e.screenDistance = 0.15; },
         [](auto& e) { return e.screenDistance; }, 0.1},
        {"E at 0.995", Qt::Key_E, Qt::NoModifier, 1, [](auto& e) { e.eyeSeparation = 0.995; },
         [](auto& e) { return e.eyeSeparation; }, 1.0},
        {"Shift+E at 0.025", Qt::Key_E, Qt::ShiftModifier, 1, [](auto& e) { e.eyeSeparation = 0.025; },
         [](auto& e) { return e.eyeSeparation; }, 0.02},
    };
    // Rows run one after another on the same engine; each `before` resets the value it reads, so
    // earlier rows do not change later expectations.
    for (const Case& c : cases) {
        c.before(engine);
        press(c.key, c.mods, c.presses);
        // The tolerance scales with the expected value: 1e-3 at 1000000, but 1e-9 for values at or
        // below 1.
        EXPECT_NEAR(c.read(engine), c.expected, 1e-9 * std::max(1.0, c.expected)) << c.what;
    }
}

// F doubles the fog distance up to 160000. The next press turns the fog off and keeps the
// distance; the one after turns it back on at 625, and doubling starts again.
TEST_F(Controls, FogCycle)
{
    engine.fogEnabled = true;
    engine.fogDistance = 40000.0f;
    const struct {
        bool on;
        float distance;
    } steps[] = {{true, 80000}, {true, 160000}, {false, 160000}, {true, 625}, {true, 1250}, {true, 2500}};
    for (const auto& s : steps) {
        press(Qt::Key_F);
        EXPECT_EQ(engine.fogEnabled, s.on);
        EXPECT_EQ(engine.fogDistance, s.distance);
    }
}

TEST_F(Controls, TogglesFlipTheirSetting)
{
    const struct {
        int key;
        // A member pointer lets one loop cover every flag; H and F1 both toggle showHelp.
        bool NyGameEngine::*flag;
    } toggles[] = {{Qt::Key_B, &NyGameEngine::backfaceCulling}, {Qt::Key_C, &NyGameEngine::lookAround},
                   {Qt::Key_I, &NyGameEngine::showInfo},        {Qt::Key_L, &NyGameEngine::spotlight},
                   {Qt::Key_M, &NyGameEngine::showModel},       {Qt::Key_P, &NyGameEngine::qualityLocked},
                   {Qt::Key_S, &NyGameEngine::stereo},          {Qt::Key_T, &NyGameEngine::texturing},
                   {Qt::Key_U, &NyGameEngine::bodyUpdates},     {Qt::Key_V, &NyGameEngine::frustumCulling},
                   {Qt::Key_W, &NyGameEngine::wireframe},       {Qt::Key_H, &NyGameEngine::showHelp},
                   {Qt::Key_F1, &NyGameEngine::showHelp}};
    for (const auto& t : toggles) {
        // Shift+key must flip the flag back, so the modifier does not change what a toggle does,
        // and every flag ends as it started.
        const bool before = engine.*t.flag;
        press(t.key);
        EXPECT_NE(engine.*t.flag, before) << t.key;
        press(t.key, Qt::ShiftModifier);
        EXPECT_EQ(engine.*t.flag, before) << t.key;
    }
}

TEST_F(Controls, OtherKeysSteerThePlayerOrInLookAroundTheCamera)
{
    // Up adds the target's acceleration to its speed, as the camera check below shows, so three
    // presses reaching 3000 means that after '5' the player's acceleration is 1000.
    press(Qt::Key_5);
    press(Qt::Key_Up, Qt::NoModifier, 3);
    EXPECT_EQ(engine.player->speed, 3000.0);
    EXPECT_EQ(engine.camera->speed, 0.0);

    // With look-around on, the same Up key reaches the camera instead: its speed grows by one
    // acceleration step, and the player keeps 3000.
    press(Qt::Key_C);
    press(Qt::Key_Up);
    EXPECT_EQ(engine.camera->speed, 0.0 + engine.camera->acceleration);
    EXPECT_EQ(engine.player->speed, 3000.0);

    // R puts the camera back behind the player and stops it.
    engine.camera->position = Vector3d(5, 6, 7);
    engine.camera->orientation = CDoubleQuaternion(0, 1, 0, 0);
    press(Qt::Key_R);
    EXPECT_EQ(engine.camera->position, Vector3d(0, 0, 20));
    EXPECT_EQ(engine.camera->orientation.w, 1.0);
    EXPECT_EQ(engine.camera->speed, 0.0);
}

TEST_F(Controls, HelpPageBlocksSteeringButNotEngineKeys)
{
    // While the help page shows, steering input is swallowed: Up, a digit, Space and a drag leave
    // the speed at 0, the acceleration at 10 and the orientation at identity.
    engine.player->acceleration = 10;
    engine.showHelp = true;
    press(Qt::Key_Up);
    press(Qt::Key_3);
    press(Qt::Key_Space);
    drag({100, 100}, {50, 80}, Qt::LeftButton);
    EXPECT_EQ(engine.player->speed, 0.0);
    EXPECT_EQ(engine.player->acceleration, 10.0);
    EXPECT_EQ(engine.player->orientation.w, 1.0);

    // Engine keys still work with help open: one Z press brings the clock speedup to 1000.
    press(Qt::Key_Z);
    EXPECT_EQ(engine.timeSpeedup, 1000.0);
    press(Qt::Key_H);
    EXPECT_FALSE(engine.showHelp);
    // Once H has closed the page, Up adds the acceleration of 10 to a speed of 0.
    press(Qt::Key_Up);
    EXPECT_EQ(engine.player->speed, 10.0);
}

TEST_F(Controls, DragsTurnTheTargetByTheMovement)
{
    // The first drag has zero length and must not turn the player at all.
    drag({100, 100}, {100, 100}, Qt::LeftButton);
    EXPECT_EQ(engine.player->orientation.w, 1.0); // no movement, no turn
    // 10 px to the right is a 0.1 rad yaw, so a drag turns by 0.01 rad per pixel. Rotating the
    // identity's forward vector (0, 0, -1) by -0.1 about +y gives (sin 0.1, 0, -cos 0.1).
    drag({100, 100}, {110, 100}, Qt::LeftButton);
    // Moving right by 10 px gives dx = -10: a yaw of -0.1 rad about +y.
    const Vector3d ahead = engine.player->orientation.backward();
    EXPECT_NEAR(ahead.x, std::sin(0.1), 1e-9);
    EXPECT_NEAR(ahead.z, -std::cos(0.1), 1e-9);
    // The engine keeps the last x position so that the next move is measured from 110.
    EXPECT_EQ(engine.mouseX, 110);
}

} // namespace

namespace {

// Uses the body's local +y and -z, turned into world space, as up and north, so attitudeOf
// measures pitch, roll and heading against the body's surface and not against the world axes.
TEST_F(Controls, LevelKeyLevelsTheJetOverTheBodyItRidesWith)
{
    // A body turned in the world, the jet over it banked and nose-down.
    C3DBase body;
    body.position = Vector3d(1e9, 0, 0);
    body.orientation = CDoubleQuaternion::fromAxisAngle(Vector3d(0, 0, 1), 0.7);
    body.boundingRadius = 1000.0;
    // `body` lives on the stack, so it is removed from the system before it goes out of scope.
    engine.system.children.push_back(&body);
    engine.player->parent = &body;
    engine.player->position = Vector3d(0, 2000, 0);
    const Vector3d up = body.orientation.rotate(Vector3d(0, 1, 0));
    const Vector3d north = body.orientation.rotate(Vector3d(0, 0, -1));
    // Yaw 0.8, pitch -0.6 and roll 0.9 together in the body's frame, so that N has to undo pitch
    // and roll while the heading stays the same.
    engine.player->orientation = CDoubleQuaternion::fromAxisAngle(Vector3d(0, 1, 0), 0.8) *
        CDoubleQuaternion::fromAxisAngle(Vector3d(1, 0, 0), -0.6) *
        CDoubleQuaternion::fromAxisAngle(Vector3d(0, 0, 1), 0.9);
    const double headingBefore = attitudeOf(engine.player->orientationIn(nullptr), up, north).heading;
    press(Qt::Key_N);
    const Attitude a = attitudeOf(engine.player->orientationIn(nullptr), up, north);
    EXPECT_NEAR(a.pitch, 0.0, 1e-9);
    EXPECT_NEAR(a.roll, 0.0, 1e-9);
    EXPECT_NEAR(a.heading, headingBefore, 1e-6);
    // N may change only the orientation; the position 2000 above the body in its frame stays
    // exactly as it was.
    EXPECT_EQ(engine.player->position, Vector3d(0, 2000, 0)); // only turned, not moved
    engine.system.children.clear();

    // In an empty system there is no ground to level against: nothing happens.
    engine.player->parent = nullptr;
    // With no body in the system and no parent, N must leave the orientation bit for bit as it
    // was.
    const CDoubleQuaternion before = engine.player->orientation;
    press(Qt::Key_N);
    EXPECT_EQ(engine.player->orientation, before);
}

} // namespace

namespace {

// Heights are measured from the sum of the body and player radii: reach = 6400000 + 10. From 26000
// above, '+' must go to 23400 above, straight towards the centre.
TEST_F(Controls, ZoomKeysStepATenthOfTheHeightAboveGround)
{
    C3DBase body;
    body.position = Vector3d(5e8, 0, 0);
    // The body is turned and moved off the origin, so the test holds in the body's own frame and
    // not only in world axes.
    body.orientation = CDoubleQuaternion::fromAxisAngle(Vector3d(1, 0, 0), 0.4);
    body.boundingRadius = 6.4e6;
    engine.system.children.push_back(&body);
    engine.player->parent = &body;
    // Heights are measured to the player's own sphere, as the body measures them.
    const double reach = body.boundingRadius + engine.player->boundingRadius;
    for (double height : {26000.0, 1000.0, 50.0}) {
        // (1, 2, 2) normalised is (1/3, 2/3, 2/3), a direction that lies on no axis.
        const Vector3d where = Vector3d(1, 2, 2).normalized();
        engine.player->position = where * (reach + height);
        press(Qt::Key_Plus);
        EXPECT_NEAR(engine.player->position.length() - reach, 0.9 * height, 1e-6 * height) << height;
        EXPECT_NEAR((engine.player->position.normalized() - where).length(), 0.0, 1e-12) << "straight down";
        // '-' must land exactly on the old height, so it undoes the step; adding a tenth of the
        // new height would give 23400 + 2340 = 25740 instead of 26000.
        press(Qt::Key_Minus);
        EXPECT_NEAR(engine.player->position.length() - reach, height, 1e-6 * height) << "and back up";
    }
    // In look-around mode the keys move the camera as before, towards the player.
    engine.lookAround = true;
    const Vector3d player = engine.player->position;
    // In look-around mode '+' moves the camera 1% closer to the player, from 20 to 19.8 on z, and
    // leaves the player where it was.
    press(Qt::Key_Plus);
    EXPECT_EQ(engine.player->position, player);
    EXPECT_NEAR(engine.camera->position.z, 20.0 * 0.99, 1e-9);
    engine.system.children.clear();
}

} // namespace
