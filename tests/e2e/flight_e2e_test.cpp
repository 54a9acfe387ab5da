// A user at the keyboard: thrust, warp, capture, stereo.
#include "ProgramDriver.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "scene/C3DCamera.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(EndToEnd, KeysSetThrustStepAndAccelerate)
{
    // The view gets the keyboard by a click into it, or the window system gives
    // it to the main window (as a window manager does on activation), which
    // passes the view's keys on as long as no field of the tool row has them.
    for (const bool click : {true, false}) {
        ProgramDriver program;
        ASSERT_TRUE(program.loaded());
        if (click)
            program.clickView();
        else
            program.focusWindow();
        program.key("5 Up Up Up");
        EXPECT_EQ(program.engine().player->speed, 3000.0) << (click ? "clicked" : "main window");
        program.key("space");
        EXPECT_EQ(program.engine().player->speed, 0.0) << (click ? "clicked" : "main window");
    }
}

TEST(EndToEnd, WarpToTheMoonFromTheDestinationList)
{
    ProgramDriver program;
    ASSERT_TRUE(program.loaded());
    NyVelmora& window = program.window();
    ASSERT_GE(window.planetchoice->findText("Moon"), 0);
    // Open the list, jump to the first M (Mars), step down to the Moon, take it.
    program.click(window.planetchoice);
    program.key("M Down Return");
    EXPECT_EQ(window.planetchoice->currentText().toStdString(), "Moon");
    program.click(window.fly_button);
    C3DBase* moon = program.engine().system.findBody("Moon");
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(program.engine().player->parent, moon);
    // The keyboard is the engine's again: Up flies without a click into the view.
    const Vector3d before = program.engine().player->position;
    program.key("Up");
    program.pump(300);
    EXPECT_GT(program.engine().player->speed, 0.0);
    EXPECT_GT((program.engine().player->position - before).length(), 0.0);
}

TEST(EndToEnd, WarpToATerrainAreaOfTheEarth)
{
    ProgramDriver program;
    ASSERT_TRUE(program.loaded());
    NyVelmora& window = program.window();
    C3DBase* earth = program.engine().system.findBody("Earth");
    ASSERT_NE(earth, nullptr);
    if (earth->children.empty())
        GTEST_SKIP() << "the demo Earth has no terrain areas (elevation data not built)";
    // Highlighting the Earth lists the body itself, then its areas; take the first area.
    program.click(window.planetchoice);
    program.key("E Return");
    ASSERT_GT(window.DEMchoice->count(), 1);
    EXPECT_EQ(window.DEMchoice->itemText(0), "Earth");
    const QString area = window.DEMchoice->itemText(1);
    program.click(window.DEMchoice);
    program.key("Home Down Return");
    EXPECT_EQ(window.DEMchoice->currentText(), area);
    C3DBase* marker = nullptr;
    for (C3DBase* child : earth->children)
        if (QString::fromStdString(child->name) == area)
            marker = child;
    ASSERT_NE(marker, nullptr);
    program.engine().player->speed = 500.0;
    program.click(window.fly_button);
    // The warp put the player beside the marker; the frames since handed it to
    // the planet (the nearest body), which stopped it.
    program.pump(300);
    EXPECT_EQ(program.engine().player->parent, earth);
    EXPECT_EQ(program.engine().player->speed, 0.0);
    const double away = (program.engine().player->worldPosition() - marker->worldPosition()).length();
    EXPECT_LT(away, 1000.0);
}

TEST(EndToEnd, FramesSavedInMonoAndStereo)
{
    ProgramDriver program(1280, 600); // as wide as the screen: one half per eye
    ASSERT_TRUE(program.loaded());
    program.clickView();
    program.key("F2");
    const QString mono = program.workDir() + "/frame001.jpg";
    ASSERT_TRUE(QFile::exists(mono));
    const QImage first(mono);
    EXPECT_EQ(first.width() % 8, 0);
    EXPECT_GT(meanBrightness(first, first.rect()), 0.02) << "the saved frame is black";

    program.key("s");
    program.pump(300);
    program.key("F2");
    const QString pairName = program.workDir() + "/frame002.jps";
    ASSERT_TRUE(QFile::exists(pairName));
    const QImage pair(pairName, "JPEG");
    ASSERT_FALSE(pair.isNull());
    const int half = pair.width() / 2;
    const double left = meanBrightness(pair, QRect(0, 0, half, pair.height()));
    const double right = meanBrightness(pair, QRect(half, 0, pair.width() - half, pair.height()));
    EXPECT_GT(left, 0.02);
    EXPECT_GT(right, 0.02);
    // The two eyes see the same scene: similar halves.
    EXPECT_NEAR(left, right, 0.1);
}

TEST(EndToEnd, HelpPageShowsAndHides)
{
    ProgramDriver program;
    ASSERT_TRUE(program.loaded());
    program.clickView();
    program.key("h");
    program.pump(300);
    EXPECT_TRUE(program.engine().showHelp);
    program.key("F2");
    const QImage help(program.workDir() + "/frame001.jpg");
    ASSERT_FALSE(help.isNull());
    // Light blue page: much blue, fairly bright, the text dark and sparse.
    const QColor corner = help.pixelColor(help.width() - 5, help.height() - 5);
    EXPECT_GT(corner.blue(), 230);
    EXPECT_GT(corner.green(), 200);
    EXPECT_GT(corner.red(), 150);
    EXPECT_GT(meanBrightness(help, help.rect()), 0.6);

    // The simulation is frozen while the page is open.
    const double date = program.engine().julianDate;
    program.pump(500);
    EXPECT_EQ(program.engine().julianDate, date);

    program.key("h");
    program.pump(300);
    EXPECT_FALSE(program.engine().showHelp);
    EXPECT_GT(program.engine().julianDate, date);
    program.key("F2");
    const QImage scene(program.workDir() + "/frame002.jpg");
    ASSERT_FALSE(scene.isNull());
    EXPECT_LT(meanBrightness(scene, scene.rect()), 0.6);
}

} // namespace
