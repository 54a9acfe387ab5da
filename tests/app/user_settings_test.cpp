// What the program remembers between runs, and files it must not trust.
#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "app/UserSettings.h"
#include "common/MessageCapture.h"
#include "scene/C3DCamera.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds settings whose every field differs from a default UserSettings, so a field lost on write
// or on read shows up as a mismatch.
UserSettings everythingChanged()
{
    UserSettings s;
    // Opaque window-state bytes; the explicit length keeps the embedded zero bytes in the array.
    s.windowGeometry = QByteArray("\x01\xd9\xd0\xcb\x00\x03\x00\x00", 8);
    s.fullScreen = true;
    s.minQuality = 3;
    s.qualityLocked = true;
    s.fieldOfView = 65.0;
    s.fogEnabled = false;
    s.fogDistance = 1250.0;
    s.stereo = true;
    s.eyeSeparation = 0.37;
    s.screenDistance = 7.1;
    LastPosition last;
    last.world = "Data/xml/config.xml";
    last.body = "Moon";
    // Values that lose digits when written short.
    last.place = Vector3d(1737123.456789012, -0.1, 1.0 / 3.0);
    // A unit quaternion: four components of 0.5 give length 1.
    last.orientation = CDoubleQuaternion(0.5, -0.5, 0.5, 0.5);
    last.speed = -1234.5678;
    // Nine decimals of a Julian date, which a short number format would not keep.
    last.julianDate = 2461388.123456789;
    s.last = last;
    return s;
}

// Each test gets its own temporary directory. read and write build a fresh QSettings each time, so
// every call goes through the file on disk, not through one object's memory.
class SettingsFile : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("velmora.ini"); }
    // Writes bytes past QSettings to plant exact file contents; a failed open ends only this
    // helper, since ASSERT_ returns from the current function.
    void writeRaw(const QByteArray& content) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    UserSettings read() const
    {
        QSettings store(path(), QSettings::IniFormat);
        return readUserSettings(store);
    }
    void write(const UserSettings& s) const
    {
        QSettings store(path(), QSettings::IniFormat);
        writeUserSettings(store, s);
    }
    QTemporaryDir dir;
};

// Exact equality, with no tolerance, for every double, and the read must log nothing.
TEST_F(SettingsFile, RoundTripKeepsEveryValueExactly)
{
    const UserSettings saved = everythingChanged();
    write(saved);
    MessageCapture cap;
    const UserSettings back = read();
    EXPECT_TRUE(cap.messages().empty());
    EXPECT_EQ(back.windowGeometry, saved.windowGeometry);
    EXPECT_EQ(back.fullScreen, saved.fullScreen);
    EXPECT_EQ(back.minQuality, saved.minQuality);
    EXPECT_EQ(back.qualityLocked, saved.qualityLocked);
    EXPECT_EQ(back.fieldOfView, saved.fieldOfView);
    EXPECT_EQ(back.fogEnabled, saved.fogEnabled);
    EXPECT_EQ(back.fogDistance, saved.fogDistance);
    EXPECT_EQ(back.stereo, saved.stereo);
    EXPECT_EQ(back.eyeSeparation, saved.eyeSeparation);
    EXPECT_EQ(back.screenDistance, saved.screenDistance);
    ASSERT_TRUE(back.last.has_value());
    EXPECT_EQ(*back.last, *saved.last);
    // operator== also covers any field the lines above do not name.
    EXPECT_TRUE(back == saved);
}

TEST_F(SettingsFile, NoFileIsTheFirstStartWithDefaultsAndNoWarning)
{
    MessageCapture cap;
    EXPECT_TRUE(read() == UserSettings{});
    EXPECT_TRUE(cap.messages().empty());
}

TEST_F(SettingsFile, APositionInOpenSpaceHasNoBody)
{
    UserSettings s;
    // An empty body name with a place 1e12 m out must come back empty, neither dropped nor turned
    // into a body.
    s.last = LastPosition{"Data/xml/config.xml", "", Vector3d(1e12, 0, 0), {}, 0.0, 2451545.0};
    write(s);
    const UserSettings back = read();
    ASSERT_TRUE(back.last.has_value());
    EXPECT_TRUE(back.last->body.isEmpty());
}

struct WholeFileCase {
    const char* what;
    QByteArray content;
    const char* warning;
};

// Combines the file fixture with a parameter, so each damaged content gets a fresh directory.
class IgnoredFile : public SettingsFile, public ::testing::WithParamInterface<WholeFileCase> { };

TEST_P(IgnoredFile, GivesDefaultsWithOneWarningAndIsReplacedOnSave)
{
    const WholeFileCase& c = GetParam();
    writeRaw(c.content);
    {
        MessageCapture cap;
        EXPECT_TRUE(read() == UserSettings{});
        // Exactly one warning, naming both the kind of damage and the file, while every value
        // stays at its default.
        ASSERT_EQ(cap.messages().size(), 1u);
        EXPECT_NE(cap.messages()[0].find(c.warning), std::string::npos) << cap.messages()[0];
        EXPECT_NE(cap.messages()[0].find("velmora.ini"), std::string::npos) << "names the file";
    }
    // The next save leaves a good file behind.
    const UserSettings saved = everythingChanged();
    // Writing and reading the full settings shows the save replaced the damaged file completely.
    write(saved);
    EXPECT_TRUE(read() == saved);
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, IgnoredFile,
    ::testing::Values(WholeFileCase{"random_bytes", QByteArray("\x89\x00\xff\xfe[\x01\n=\x80\x81garbage\n[", 20),
                                    "is damaged"},
                      WholeFileCase{"unclosed_group", "[view\nfieldOfView=30\n", "is damaged"},
                      WholeFileCase{"no_version", "[view]\nfieldOfView=30\n", "another version"},
                      WholeFileCase{"older_version", "version=0\n[view]\nfieldOfView=30\n", "another version"},
                      WholeFileCase{"newer_version", "version=7\n[view]\nfieldOfView=30\n", "another version"},
                      WholeFileCase{"version_not_a_number", "version=one\n", "another version"}),
    [](const auto& info) { return std::string(info.param.what); });

// A settings path the program cannot use (a folder took its name; the folder
// above is a file): the start goes on with defaults, and the end says the
// settings were not saved instead of ending as if they were.
TEST_F(SettingsFile, AFileThatCannotBeUsedIsReportedNotTrusted)
{
    // A folder takes the settings file's name, and the empty file plain makes plain/velmora.ini
    // sit under a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("velmora.ini"));
    {
        QFile plain(dir.filePath("plain"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    // For each unusable path, reading gives defaults and writing must report that path as not
    // written.
    for (const QString& path : {dir.filePath("velmora.ini"), dir.filePath("plain/velmora.ini")}) {
        MessageCapture cap;
        QSettings store(path, QSettings::IniFormat);
        EXPECT_TRUE(readUserSettings(store) == UserSettings{}) << path.toStdString();
        writeUserSettings(store, everythingChanged());
        EXPECT_TRUE(cap.containsPart(path.toStdString() + " could not be written")) << path.toStdString();
    }
}

// line is the whole replacement text, key=value, placed in group; key is what the warning must
// name as group/key.
struct ValueCase {
    const char* what;
    const char* group;
    const char* line;
    const char* key; // named in the warning
};

class BadValue : public SettingsFile, public ::testing::WithParamInterface<ValueCase> { };

// One unusable value keeps its default; the rest of the file still counts.
TEST_P(BadValue, KeepsItsDefaultAndTheOthersStay)
{
    const ValueCase& c = GetParam();
    UserSettings good = everythingChanged();
    // Written under another name: QSettings keeps what it read of a file and
    // would not notice a same-size edit within the same second.
    const QString seed = dir.filePath("seed.ini");
    {
        // The scope ends the QSettings so its contents are on disk before the file is read back.
        QSettings store(seed, QSettings::IniFormat);
        writeUserSettings(store, good);
    }
    QFile f(seed);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray content = f.readAll();
    f.close();
    // Replace the line of that key in its group.
    const QByteArray group = QByteArray("[") + c.group + "]\n";
    const qsizetype at = content.indexOf(group);
    ASSERT_GE(at, 0) << content.constData();
    // Text up to and including '=', for example fieldOfView=, so only a line starting with that
    // key matches.
    const QByteArray keyName = QByteArray(c.line).left(QByteArray(c.line).indexOf('=') + 1);
    // Searches from the group header for a line start; a miss gives -1 + 1 = 0, which the next
    // assertion rejects.
    const qsizetype line = content.indexOf("\n" + keyName, at) + 1;
    ASSERT_GT(line, 0) << keyName.constData();
    const qsizetype end = content.indexOf('\n', line);
    // Replaces the line without its newline, so the lines around it stay as written.
    content.replace(line, end - line, c.line);
    writeRaw(content);

    MessageCapture cap;
    const UserSettings back = read();
    // Exactly one message, naming group/key, for example view/fieldOfView.
    ASSERT_EQ(cap.messages().size(), 1u) << c.what;
    EXPECT_NE(cap.messages()[0].find(std::string(c.group) + "/" + c.key), std::string::npos) << cap.messages()[0];
    const UserSettings defaults;
    const std::string k = std::string(c.group) + "/" + c.key;
    // Two sample values show that only the spoiled key fell back: each keeps the written value
    // unless it is the key under test.
    if (k == "view/fieldOfView")
        EXPECT_EQ(back.fieldOfView, defaults.fieldOfView);
    else
        EXPECT_EQ(back.fieldOfView, good.fieldOfView);
    if (k == "view/minQuality")
        EXPECT_EQ(back.minQuality, defaults.minQuality);
    else
        EXPECT_EQ(back.minQuality, good.minQuality);
    // Any bad value in last drops the whole saved position; a bad value in another group leaves it
    // in place.
    if (std::string(c.group) == "last")
        EXPECT_FALSE(back.last.has_value()) << "half a position is no position";
    else
        EXPECT_TRUE(back.last.has_value());
}

// Each case gives one kind of unusable value: text, out of range, NaN or infinity, a place of two
// numbers or beyond range, an all-zero orientation, a speed of 4e8 m/s, an eye separation of 0.
INSTANTIATE_TEST_SUITE_P(Values, BadValue,
                         ::testing::Values(ValueCase{"fov_text", "view", "fieldOfView=wide", "fieldOfView"},
                                           ValueCase{"fov_too_wide", "view", "fieldOfView=500", "fieldOfView"},
                                           ValueCase{"fov_nan", "view", "fieldOfView=nan", "fieldOfView"},
                                           ValueCase{"quality_too_high", "view", "minQuality=9", "minQuality"},
                                           ValueCase{"quality_negative", "view", "minQuality=-1", "minQuality"},
                                           ValueCase{"fog_not_bool", "view", "fog=maybe", "fog"},
                                           ValueCase{"fog_distance_inf", "view", "fogDistance=inf", "fogDistance"},
                                           ValueCase{"eye_zero", "stereo", "eyeSeparation=0", "eyeSeparation"},
                                           ValueCase{"screen_far", "stereo", "screenDistance=1e300", "screenDistance"},
                                           ValueCase{"place_two_numbers", "last", "place=1 2", "place"},
                                           ValueCase{"place_inf", "last", "place=1 inf 3", "place"},
                                           ValueCase{"place_too_far", "last", "place=1e30 0 0", "place"},
                                           ValueCase{"orientation_zero", "last", "orientation=0 0 0 0", "orientation"},
                                           ValueCase{"speed_faster_than_light", "last", "speed=4e8", "speed"},
                                           ValueCase{"date_nan", "last", "date=nan", "date"}),
                         [](const auto& info) { return std::string(info.param.what); });

// The engine side: what is captured at the end and given back at the start.
struct Ball : C3DBase {
    // A named C3DBase that stands for a body the restore code can find by name.
    explicit Ball(const char* n) { name = n; }
};

// A window, an engine whose system holds one body Moon, and a player with a camera parented to it.
struct EngineSettings : ::testing::Test {
    NyVelmora window;
    NyGameEngine engine;
    // Owned by the fixture and deleted in TearDown; the engine's child list only points at it.
    Ball* moon = new Ball("Moon");

    void SetUp() override
    {
        // The global main window points at this fixture's window for the test and is reset in
        // TearDown.
        mainWindow = &window;
        engine.system.children = {moon};
        engine.player = std::make_unique<C3DObject>();
        engine.camera = std::make_unique<C3DCamera>();
        engine.camera->parent = engine.player.get();
        // With the world marked loaded, capture includes the last position.
        engine.worldLoaded = true;
    }
    void TearDown() override
    {
        delete moon;
        // Cleared so the engine, destroyed with the fixture after TearDown, holds no pointer to
        // the freed body.
        engine.system.children.clear();
        mainWindow = nullptr;
    }
};

TEST_F(EngineSettings, CaptureThenApplyAndRestoreGivesTheSameFlight)
{
    const UserSettings wanted = everythingChanged();
    // Display values go in first, then the position; the restore must find Moon among the system's
    // children.
    applyDisplaySettings(wanted, engine);
    ASSERT_TRUE(restoreLastPosition(*wanted.last, engine));
    EXPECT_EQ(engine.player->parent, moon);
    // fogDistance is kept as a float; 1250 is exact in float, so the value captured later still
    // equals the double.
    EXPECT_EQ(engine.fogDistance, float(wanted.fogDistance));

    // Capture reads the same engine back into settings; every display value and the whole position
    // must match.
    const UserSettings got = captureUserSettings(engine, window);
    EXPECT_EQ(got.minQuality, wanted.minQuality);
    EXPECT_EQ(got.qualityLocked, wanted.qualityLocked);
    EXPECT_EQ(got.fieldOfView, wanted.fieldOfView);
    EXPECT_EQ(got.fogEnabled, wanted.fogEnabled);
    EXPECT_EQ(got.fogDistance, wanted.fogDistance);
    EXPECT_EQ(got.stereo, wanted.stereo);
    EXPECT_EQ(got.eyeSeparation, wanted.eyeSeparation);
    EXPECT_EQ(got.screenDistance, wanted.screenDistance);
    ASSERT_TRUE(got.last.has_value());
    EXPECT_EQ(*got.last, *wanted.last);
}

TEST_F(EngineSettings, NoPositionIsTakenBeforeTheWorldIsLoaded)
{
    // Without a loaded world there is no position to save, so last stays empty.
    engine.worldLoaded = false;
    EXPECT_FALSE(captureUserSettings(engine, window).last.has_value());
}

TEST_F(EngineSettings, APositionAtATerrainAreaComesBackThere)
{
    // A body below Moon: the lookup by name also reaches children of children.
    Ball alps("Alps");
    alps.parent = moon;
    moon->children = {&alps};
    LastPosition last = *everythingChanged().last;
    last.body = "Alps";
    EXPECT_TRUE(restoreLastPosition(last, engine));
    EXPECT_EQ(engine.player->parent, &alps);
    // Cleared because alps lives on this stack frame and is gone before TearDown runs.
    moon->children.clear();
}

TEST_F(EngineSettings, APositionAtABodyThisWorldLacksIsRefused)
{
    LastPosition last = *everythingChanged().last;
    last.body = "Vulcan";
    // A known position, to show that a refused restore leaves the player unmoved.
    engine.player->position = Vector3d(1, 2, 3);
    MessageCapture cap;
    EXPECT_FALSE(restoreLastPosition(last, engine));
    // The refusal is reported with the missing body's name.
    EXPECT_TRUE(cap.containsPart("Vulcan"));
    EXPECT_EQ(engine.player->position, Vector3d(1, 2, 3)) << "the player stays at the normal start";
}

TEST_F(EngineSettings, ContinuingIsAButtonNotAQuestion)
{
    // Hidden until a saved position is offered; the tooltip then names the body.
    EXPECT_TRUE(window.continueButton->isHidden());
    window.offerLastPosition(*everythingChanged().last);
    EXPECT_FALSE(window.continueButton->isHidden());
    EXPECT_TRUE(window.continueButton->toolTip().contains("Moon"));
    // A previous test may have left the global pointer elsewhere.
    engine.player->position = Vector3d();
    NyGameEngine* before = ::engine;
    ::engine = &engine;
    // The click acts on the global engine, which is swapped in for this call and put back after.
    window.continueButton->click();
    ::engine = before;
    EXPECT_TRUE(window.continueButton->isHidden());
    EXPECT_EQ(engine.player->parent, moon);
    EXPECT_EQ(engine.player->position, everythingChanged().last->place);
}

// The window to come back to is the normal one, whichever state the program
// ends in; a start in full screen then leaves it for that window.
TEST_F(EngineSettings, TheSavedWindowIsTheNormalOneAlsoWhenEndingInFullScreen)
{
    // A normal window smaller than the screen, so going full screen must change the size.
    const QRect normal(40, 60, 700, 520);
    for (const bool endInFullScreen : {false, true}) {
        NyVelmora first;
        first.setGeometry(normal);
        first.show();
        first.toggleFullScreen();
        ASSERT_TRUE(first.inFullScreen());
        ASSERT_NE(first.geometry().size(), normal.size()) << "the screen is larger than the window";
        if (!endInFullScreen)
            first.toggleFullScreen();
        // Capture keeps the normal geometry even while in full screen, and sets fullScreen from
        // the ending state.
        const UserSettings saved = captureUserSettings(engine, first);
        EXPECT_EQ(saved.fullScreen, endInFullScreen);

        NyVelmora next;
        ASSERT_TRUE(next.restoreGeometry(saved.windowGeometry));
        next.show();
        // A full-screen ending is replayed as enter then leave; either way the next window must
        // end normal at 700 x 520.
        if (saved.fullScreen) {
            next.toggleFullScreen();
            next.toggleFullScreen();
        }
        EXPECT_FALSE(next.inFullScreen());
        EXPECT_EQ(next.geometry().size(), normal.size()) << "ended in full screen: " << endInFullScreen;
    }
}

} // namespace
