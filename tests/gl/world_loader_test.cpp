// Building the scene from the three configuration files, with every fallback.
#include "app/NyGameEngine.h"
#include "common/MessageCapture.h"
#include "app/OffscreenGL.h"
#include "common/TestPaths.h"
#include "scene/C3DCamera.h"
#include "system/Starfield.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One body is enough: the player tests attach to Rock by name, and its RADIUS sets the bounding
// radius that the spawn offset is measured from.
const char* kPlanets = R"(<SOLARSYSTEM NAME="Test">
  <PLANET NAME="Rock" TYPE="MOON" RADIUS="100000" HEIGHT="1000" ORBIT="1e9" YEAR_DURATION="100" DAY_DURATION="10"/>
</SOLARSYSTEM>)";

// Each test runs in a throwaway Data tree in a temporary folder, which is made the current
// directory so that the engine's relative paths such as Data/xml/config.xml resolve there.
struct WorldLoader : ::testing::Test {
    OffscreenGL gl{64, 64};
    QTemporaryDir dir;
    // Read when the fixture is built, before SetUp changes directory, so TearDown can go back.
    QString previous = QDir::currentPath();
    std::unique_ptr<NyGameEngine> engine;
    // Bumped by the engine's reportInvalidModel hook, so a test can tell a model that was rejected
    // from one that was read.
    int modelWarnings = 0;

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        QDir data(dir.path());
        data.mkpath("Data/xml");
        data.mkpath("Data/cubemaps");
        // The generated pictures the bodies and the model need.
        for (const char* item : {"Water", "blend", "Models", "font.bmp", "black.bmp"})
            QFile::link(QString::fromStdString(sourcePath(std::string("Data/") + item)),
                        dir.filePath(QString("Data/") + item));
        write("Data/xml/planets.xml", kPlanets);
        // The default player model: SIZE 20 shows up later as a bounding radius of 10, half the
        // size.
        write("Data/xml/player.xml", R"(<MODEL DIR="Data/Models/" FILE="jet.ms3d" SIZE="20"/>)");
        QDir::setCurrent(dir.path());
        gl.makeCurrent();
        engine = std::make_unique<NyGameEngine>();
        // Hooked before any loadWorld call, so every report is counted.
        engine->reportInvalidModel = [this] { ++modelWarnings; };
    }
    void TearDown() override
    {
        // The engine is destroyed with the same context current that it was created under.
        gl.makeCurrent();
        engine.reset();
        QDir::setCurrent(previous);
    }
    // Paths are relative to the temporary folder. An ASSERT in a helper returns only from the
    // helper, so a failed open does not stop the calling test.
    void write(const QString& name, const char* text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The PLAYER element is pasted in verbatim. With font false the FONT element is left out, to
    // reach the missing-font path.
    void config(const char* player, const char* planetList = "Data/xml/planets.xml", bool font = true)
    {
        QByteArray text = "<PARAMS>";
        if (font)
            text += R"(<FONT FILENAME="Data/font.bmp" NUMX="16" NUMY="16" CWIDTH="32" CHEIGHT="32" CSPACE="15"/>)";
        text += player;
        text += QByteArray("<PLANETLIST FILENAME=\"") + planetList + "\"/>";
        text += R"(<DATE JULIANDATE="2451545.0"/></PARAMS>)";
        write("Data/xml/config.xml", text.constData());
    }
};

TEST_F(WorldLoader, PlayerBesideItsParentAndCameraBehind)
{
    config(R"(<PLAYER FILENAME="Data/xml/player.xml" PARENT="Rock"/>)");
    engine->loadWorld();
    ASSERT_TRUE(engine->worldLoaded);
    C3DBase* rock = engine->system.findBody("Rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(engine->player->parent, rock);
    // The player starts on the parent's +z axis, 10000 m beyond its bounding radius.
    EXPECT_EQ(engine->player->position, Vector3d(0, 0, rock->boundingRadius + 10000.0));
    EXPECT_EQ(engine->player->boundingRadius, 10.0); // SIZE 20
    EXPECT_EQ(engine->player->acceleration, 1000.0);
    EXPECT_EQ(engine->camera->parent, engine->player.get());
    // The camera sits behind the player at twice its bounding radius: 10 gives 20 here, and the
    // plain object's radius 1 gives 2 in the next test.
    EXPECT_EQ(engine->camera->position, Vector3d(0, 0, 20.0));
    EXPECT_EQ(engine->camera->acceleration, 1.0);
    EXPECT_EQ(engine->julianDate, 2451545.0);
    EXPECT_NE(engine->starfield, nullptr);
    EXPECT_EQ(modelWarnings, 0);
}

TEST_F(WorldLoader, NoPlayerFileGivesAPlainObject)
{
    // The file name "none" asks for no model, so the player is a plain object of radius 1.
    config(R"(<PLAYER FILENAME="none" PARENT="Rock"/>)");
    engine->loadWorld();
    EXPECT_EQ(engine->player->boundingRadius, 1.0);
    EXPECT_EQ(engine->camera->position, Vector3d(0, 0, 2.0));
}

TEST_F(WorldLoader, MissingPlayerFileFallsBackToTheDefaultModel)
{
    config(R"(<PLAYER FILENAME="Data/xml/nothere.xml" PARENT="Rock"/>)");
    MessageCapture messages;
    engine->loadWorld();
    EXPECT_TRUE(messages.contains("Could not open file Data/xml/nothere.xml"));
    // MODEL was searched in the main configuration, not found: Data/Models/jet.ms3d, size 20.
    EXPECT_EQ(modelWarnings, 0);
    EXPECT_EQ(engine->player->boundingRadius, 10.0);
}

TEST_F(WorldLoader, UnreadableModelIsReportedAndTheRunGoesOn)
{
    // The MODEL names the planets XML, which is not a model. It is reported once, the world still
    // loads, and SIZE 8 still gives a radius of 4.
    write("Data/xml/player.xml", R"(<MODEL DIR="Data/" FILE="xml/planets.xml" SIZE="8"/>)");
    config(R"(<PLAYER FILENAME="Data/xml/player.xml" PARENT="Rock"/>)");
    engine->loadWorld();
    EXPECT_EQ(modelWarnings, 1);
    EXPECT_TRUE(engine->worldLoaded);
    EXPECT_EQ(engine->player->boundingRadius, 4.0);
}

TEST_F(WorldLoader, UnknownParentLeavesThePlayerInFreeSpace)
{
    config(R"(<PLAYER FILENAME="none" PARENT="Vulcan"/>)");
    engine->loadWorld();
    EXPECT_EQ(engine->player->parent, nullptr);
    // Without a parent the position is given directly in system coordinates.
    EXPECT_EQ(engine->player->position, Vector3d(0, 0, 1.0e9));
}

TEST_F(WorldLoader, MissingFontAndPlanetListNone)
{
    config(R"(<PLAYER FILENAME="none" PARENT="Rock"/>)", "none", false);
    MessageCapture messages;
    engine->loadWorld();
    EXPECT_TRUE(messages.contains("Could not initialize GLFont!"));
    // "none" names no file: the list is not looked for, and the warning says why
    // the system is empty instead of sending the user after a file called none.
    EXPECT_TRUE(messages.containsPart("no PARAMS:PLANETLIST FILENAME: the solar system stays empty"));
    EXPECT_FALSE(messages.containsPart("Could not open file none"));
    EXPECT_TRUE(engine->system.children.empty());
    EXPECT_EQ(engine->player->parent, nullptr);
    // An empty world still runs frames.
    engine->initializeGL();
    engine->resizeGL(64, 64);
    engine->advanceFrame(10);
    engine->renderFrame(10);
}

} // namespace
