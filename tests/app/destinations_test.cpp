// The tool row: bodies by name, their terrain areas, and the warp.
#include "app/Attitude.h"
#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "common/MessageCapture.h"
#include "scene/C3DCamera.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// A named body with only a bounding sphere and a position, which is all the listing and the warp
// read.
struct Ball : C3DBase {
    Ball(const char* n, double radius, Vector3d at = {})
    {
        name = n;
        boundingRadius = radius;
        position = at;
    }
};

// Collects the entries in display order, so comparisons check the order as well as the contents.
QStringList items(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Earth and Moon are owned through the system's child list and deleted in TearDown; the Alps and
// Hawaii markers are deleted on their own. Both child lists are stored in reverse of the expected
// display order, so the listing does not follow child order.
struct Destinations : ::testing::Test {
    NyVelmora window;
    NyGameEngine engine;
    Ball* earth = new Ball("Earth", 6378000.0, Vector3d(1.5e11, 0, 0));
    Ball* moon = new Ball("Moon", 1737000.0, Vector3d(1.5e11, 0, 3.8e8));
    Ball* alps = new Ball("Alps", 1.0, Vector3d(0, 0, 0));
    Ball* hawaii = new Ball("Hawaii", 1.0, Vector3d(0, 0, 0));

    void SetUp() override
    {
        // The window reaches the engine state through this global, which is cleared again in
        // TearDown.
        mainWindow = &window;
        // Markers are children of their planet, placed on its surface.
        alps->parent = earth;
        alps->position = Vector3d(0, 6378000.0, 0);
        hawaii->parent = earth;
        hawaii->position = Vector3d(0, 0, 6378000.0);
        earth->children = {hawaii, alps};
        engine.system.children = {moon, earth};
        engine.player = std::make_unique<C3DObject>();
        engine.player->boundingRadius = 10.0;
        // A speed other than zero, so the tests can show that a warp keeps it.
        engine.player->speed = 123.0;
        engine.camera = std::make_unique<C3DCamera>();
        engine.camera->parent = engine.player.get();
        engine.camera->position = Vector3d(0, 0, 20);
        engine.viewWidth = 800;
        engine.viewHeight = 600;
        // Fills the planet list from the bodies present now; bodies added later are not listed.
        window.fillDestinations();
    }
    void TearDown() override
    {
        for (C3DBase* b : engine.system.children)
            delete b;
        engine.system.children.clear();
        delete alps;
        delete hawaii;
        mainWindow = nullptr;
    }
    // setCurrentText alone does not emit textHighlighted, which Qt sends only for a user
    // highlight, so the signal is emitted by hand to refill the area list.
    void highlight(const QString& name)
    {
        window.planetchoice->setCurrentText(name);
        emit window.planetchoice->textHighlighted(name);
    }
};

TEST_F(Destinations, BodiesListedByNameAndAreasOfTheHighlightedBody)
{
    // Before any highlight the area list is empty.
    EXPECT_EQ(items(window.planetchoice), QStringList({"Earth", "Moon"}));
    EXPECT_TRUE(items(window.DEMchoice).isEmpty());
    highlight("Earth");
    // The body itself first, then its areas.
    EXPECT_EQ(items(window.DEMchoice), QStringList({"Earth", "Alps", "Hawaii"}));
    highlight("Moon"); // no children: the list is emptied, not kept
    EXPECT_TRUE(items(window.DEMchoice).isEmpty());
}

// With the area list cleared, the warp goes to the planet itself: x = 6378000 + 10, the Earth
// radius plus the player's, so the player rests on the surface of its new parent. The quality is
// reset to 0, and the speed is kept.
TEST_F(Destinations, WarpToABodyPutsThePlayerBesideIt)
{
    highlight("Earth");
    window.DEMchoice->clear();
    engine.currentQuality = 4;
    // Collects the messages sent while the button is handled, so the announcement can be checked.
    MessageCapture messages;
    window.fly_button->click();
    EXPECT_TRUE(messages.contains("Now warping to Earth"));
    EXPECT_EQ(engine.player->parent, earth);
    EXPECT_EQ(engine.player->position, Vector3d(6378010.0, 0, 0));
    EXPECT_EQ(engine.currentQuality, 0);
    EXPECT_EQ(engine.player->speed, 123.0); // the warp keeps the speed
}

TEST_F(Destinations, TheBodysOwnEntryWarpsToTheBodyFacingItWithALevelHorizon)
{
    // Turned every which way before the warp.
    engine.player->orientation = CDoubleQuaternion::fromAxisAngle(Vector3d(1, 2, 3).normalized(), 2.0);
    highlight("Earth");
    // After a highlight the body's own entry is first, so it is the current one without being
    // picked.
    ASSERT_EQ(window.DEMchoice->currentText(), "Earth");
    window.fly_button->click();
    EXPECT_EQ(engine.player->parent, earth);
    EXPECT_EQ(engine.player->position, Vector3d(6378010.0, 0, 0));
    // The warp puts the player on Earth's +x, so up is +x; attitude values are in degrees, and the
    // nose sits 15 below the horizon.
    const Attitude a = attitudeOf(engine.player->orientationIn(nullptr), Vector3d(1, 0, 0), Vector3d(0, 1, 0));
    EXPECT_NEAR(a.roll, 0.0, 1e-6);
    EXPECT_NEAR(a.pitch, -15.0, 1e-6); // the nose a little down: ground and horizon in view
}

TEST_F(Destinations, WarpToAnAreaThenTheNextFrameCapturesWithSpeedZero)
{
    highlight("Earth");
    // Picking a marker warps to the marker itself: x = 1 + 10, the marker's radius plus the
    // player's.
    window.DEMchoice->setCurrentText("Alps");
    window.fly_button->click();
    EXPECT_EQ(engine.player->parent, alps);
    EXPECT_EQ(engine.player->position, Vector3d(11.0, 0, 0));
    // The area lies ahead and the horizon is level (the Alps marker is on +y).
    const Vector3d up = engine.player->positionIn(earth).normalized();
    const Attitude a = attitudeOf(engine.player->orientationIn(nullptr), up, Vector3d(0, 0, 1));
    EXPECT_NEAR(a.roll, 0.0, 1e-6);
    EXPECT_NEAR(a.pitch, -15.0, 1e-6);
    // cos 15° is about 0.966, so x must be below about -0.869: almost all of the horizontal part
    // of the view points towards the marker on -x.
    EXPECT_LT(engine.player->orientationIn(nullptr).backward().x, -0.9 * std::cos(15.0 * M_PI / 180.0));
    // One frame with dt 0 only hands the player to Earth as the nearest body; the capture sets the
    // speed to 0 and keeps the world position: the marker's (0, 6378000, 0) plus (11, 0, 0).
    engine.advanceFrame(0);
    EXPECT_EQ(engine.player->parent, earth); // the planet is nearest, not the marker
    EXPECT_EQ(engine.player->speed, 0.0);
    EXPECT_NEAR((engine.player->positionIn(earth) - Vector3d(11.0, 6378000.0, 0)).length(), 0.0, 1e-6);
}

TEST_F(Destinations, UnknownNameLeavesThePlayerWhereItIs)
{
    // The name exists only in the combo box and not in the system.
    window.planetchoice->addItem("Vulcan");
    window.planetchoice->setCurrentText("Vulcan");
    const Vector3d before = engine.player->position;
    MessageCapture messages;
    window.fly_button->click();
    // The announcement is sent even though no body matches; the player is neither moved nor
    // captured.
    EXPECT_TRUE(messages.contains("Now warping to Vulcan"));
    EXPECT_EQ(engine.player->position, before);
    EXPECT_EQ(engine.player->parent, nullptr);
}

} // namespace
