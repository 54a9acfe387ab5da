// "Continue where I left": a button in the tool row, clicked with the real mouse.
#include "ProgramDriver.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "app/UserSettings.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(EndToEnd, ContinueWhereILeftPutsThePlayerBackAtTheMoon)
{
    ProgramDriver program;
    ASSERT_TRUE(program.loaded());
    NyVelmora& window = program.window();
    NyGameEngine& engine = program.engine();
    EXPECT_TRUE(window.continueButton->isHidden()) << "nothing to continue without settings";

    LastPosition last;
    last.world = engine.worldFile;
    last.body = "Moon";
    last.place = Vector3d(0.0, 0.0, 1737000.0 + 5000.0);
    last.speed = 0.0;
    last.julianDate = engine.julianDate + 10.0;
    window.offerLastPosition(last);
    program.pump(200);
    ASSERT_TRUE(window.continueButton->isVisible());

    // Flying on first is allowed: the offer is a choice, not a question.
    program.clickView();
    program.key("5 Up");
    EXPECT_EQ(engine.player->speed, 1000.0);

    program.click(window.continueButton);
    C3DBase* moon = engine.system.findBody("Moon");
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(engine.player->parent, moon);
    EXPECT_EQ(engine.player->speed, 0.0);
    EXPECT_GE(engine.julianDate, last.julianDate);
    EXPECT_TRUE(window.continueButton->isHidden());
    // The keys are the engine's again without another click: step 100 m/s, one step up.
    // The focus goes back once the click has been handled; give the queue a moment, as
    // a pilot's next key press does.
    program.pump(300);
    program.key("4 Up");
    EXPECT_EQ(engine.player->speed, 100.0);
}

} // namespace
