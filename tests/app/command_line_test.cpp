/*
 * Checks parseCommandLine, which turns the program's arguments into a CommandLine. The result
 * holds either an exitStatus with text to print, or no status and the parsed options to run with.
 * Errors end with status 2 and a message that starts with the program's name and points to --help,
 * while --help, -h and --version end with status 0. Some checks touch the file system, because the
 * world file and the screenshot's folder are tested while parsing. One test changes the current
 * folder to check how relative world names are kept.
 */
#include "app/CommandLine.h"

#include "common/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// parseCommandLine expects the program's name first, as in argv, so every test's arguments are
// placed after it.
CommandLine parse(const QStringList& args)
{
    return parseCommandLine(QStringList{QStringLiteral("velmora")} + args);
}

struct BadCase {
    const char* what;
    QStringList args;
    const char* message; // a part of the text on standard error
};

// Each BadCase runs as its own named test instance.
class BadCommandLine : public ::testing::TestWithParam<BadCase> { };

TEST_P(BadCommandLine, EndsWithStatus2AndSaysWhatIsWrong)
{
    const BadCase& c = GetParam();
    const CommandLine result = parse(c.args);
    ASSERT_TRUE(result.exitStatus.has_value());
    EXPECT_EQ(*result.exitStatus, 2);
    // The prefix and the pointer to --help are checked for every error. The rest of the message is
    // checked only for the part given in message.
    EXPECT_TRUE(result.text.startsWith("velmora: ")) << result.text.toStdString();
    EXPECT_TRUE(result.text.contains(QString::fromUtf8(c.message))) << result.text.toStdString();
    EXPECT_TRUE(result.text.contains("--help")) << "points to the help";
}

// A --size value with too many digits for an int is rejected as malformed, while a --frames value
// that large is quoted back as invalid. A folder given as --world counts as no such file. /proc
// exists but refuses new files, which exercises the writability check. --frames without
// --screenshot is an error even with a valid count.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadCommandLine,
    ::testing::Values(
        BadCase{"unknown option", {"--bogus"}, "Unknown option 'bogus'"},
        BadCase{"stray argument", {"world.xml"}, "unexpected argument 'world.xml'"},
        BadCase{"world without value", {"--world"}, "Missing value after '--world'"},
        BadCase{"world missing", {"--world", "/nonexistent/config.xml"}, "no such file: /nonexistent/config.xml"},
        BadCase{"world is a folder", {"--world", "/tmp"}, "no such file: /tmp"},
        BadCase{"size not a size", {"--size", "big"}, "--size wants WIDTHxHEIGHT"},
        BadCase{"size one number", {"--size", "800"}, "--size wants WIDTHxHEIGHT"},
        BadCase{"size negative", {"--size", "-800x600"}, "--size wants WIDTHxHEIGHT"},
        BadCase{"size with spaces", {"--size", "800 x 600"}, "--size wants WIDTHxHEIGHT"},
        BadCase{"size too small", {"--size", "320x200"}, "--size 320x200 is outside 640x400"},
        BadCase{"size too large", {"--size", "20000x800"}, "is outside"},
        BadCase{"size huge digits", {"--size", "99999999999x600"}, "--size wants WIDTHxHEIGHT"},
        BadCase{"quality unknown", {"--quality", "ultra"}, "--quality wants one of low|medium|high|very-high"},
        BadCase{"quality number", {"--quality", "3"}, "not '3'"},
        BadCase{"frames without screenshot", {"--frames", "10"}, "--frames only counts frames for --screenshot"},
        BadCase{"frames zero", {"--screenshot", "a.png", "--frames", "0"}, "from 1 to 1000000, not '0'"},
        BadCase{"frames text", {"--screenshot", "a.png", "--frames", "ten"}, "not 'ten'"},
        BadCase{"frames overflow", {"--screenshot", "a.png", "--frames", "99999999999"}, "not '99999999999'"},
        BadCase{"screenshot folder missing", {"--screenshot", "/nonexistent/a.png"}, "no such folder: /nonexistent"},
        BadCase{"screenshot folder unwritable", {"--screenshot", "/proc/a.png"}, "cannot write /proc/a.png"},
        BadCase{"screenshot unknown type", {"--screenshot", "a.xyz"}, "cannot write pictures of type 'xyz'"},
        BadCase{"screenshot no suffix", {"--screenshot", "shot"}, "cannot write pictures of type ''"},
        BadCase{"option twice", {"--quality", "low", "--quality", "high"}, "'quality' is given more than once"}),
    [](const auto& info) {
        // Google Test accepts only letters, digits and underscores in parameter names, so the
        // spaces in each what become underscores. No what here contains other characters.
        std::string n = info.param.what;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(CommandLine, HelpAndVersionEndWithStatus0)
{
    // Both spellings must print the usage text, and it must list each option the program itself
    // accepts.
    for (const char* option : {"--help", "-h"}) {
        const CommandLine help = parse({option});
        ASSERT_TRUE(help.exitStatus.has_value());
        EXPECT_EQ(*help.exitStatus, 0);
        EXPECT_TRUE(help.text.startsWith("Usage: velmora")) << help.text.toStdString();
        for (const char* listed :
             {"--world", "--size", "--fullscreen", "--quality", "--screenshot", "--frames", "--version"})
            EXPECT_TRUE(help.text.contains(listed)) << listed;
    }
    const CommandLine version = parse({"--version"});
    ASSERT_TRUE(version.exitStatus.has_value());
    EXPECT_EQ(*version.exitStatus, 0);
    // The version line is exactly the program's name, the version and a newline, and the version
    // must not be empty.
    EXPECT_EQ(version.text, "velmora " + velmoraVersion() + "\n");
    EXPECT_FALSE(velmoraVersion().isEmpty());
}

TEST(CommandLine, NothingGivenRunsTheDemoWorldInAWindow)
{
    // With no arguments the program runs (no exitStatus), and every option keeps its empty
    // default.
    const CommandLine result = parse({});
    EXPECT_FALSE(result.exitStatus.has_value());
    EXPECT_TRUE(result.options.world.isEmpty());
    EXPECT_FALSE(result.options.size.has_value());
    EXPECT_FALSE(result.options.fullScreen);
    EXPECT_FALSE(result.options.quality.has_value());
    EXPECT_TRUE(result.options.screenshot.isEmpty());
}

TEST(CommandLine, GoodValuesReachTheOptions)
{
    // The screenshot goes into a fresh temporary folder, which exists and is writable, and the
    // world is an existing file from the source tree. Together they let every check made during
    // parsing pass.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString world = QString::fromStdString(sourcePath("Data/xml/config.xml"));
    const QString shot = dir.filePath("start.png");
    const CommandLine result = parse({"--world", world, "--size", "1280x800", "--fullscreen", "--quality", "very-high",
                                      "--screenshot", shot, "--frames", "25"});
    ASSERT_FALSE(result.exitStatus.has_value()) << result.text.toStdString();
    EXPECT_EQ(result.options.world, world);
    EXPECT_EQ(result.options.size, QSize(1280, 800));
    EXPECT_TRUE(result.options.fullScreen);
    // very-high maps to quality level 3.
    EXPECT_EQ(result.options.quality, 3);
    EXPECT_EQ(result.options.screenshot, shot);
    EXPECT_EQ(result.options.frames, 25);
}

// The world's name is kept with the last flight: a relative one is made
// absolute, a name in the data folders stays as it is.
TEST(CommandLine, TheWorldIsNamedSoThatAnotherFolderFindsTheSameFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // An empty file is enough for the world to be found.
        QFile f(dir.filePath("mine.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const CommandLine relative = parse({"--world", "mine.xml"});
    // From the source root the data path resolves to an existing file, and it is then kept
    // relative.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(sourcePath(""))));
    const CommandLine data = parse({"--world", "Data/xml/config.xml"});
    // The current folder is restored before any ASSERT can return early, so a failure does not
    // leave later tests running in another folder.
    QDir::setCurrent(before);
    ASSERT_FALSE(relative.exitStatus.has_value()) << relative.text.toStdString();
    // A relative name outside the data folders becomes absolute against the folder that was
    // current at parse time.
    EXPECT_EQ(relative.options.world, QDir(dir.path()).absoluteFilePath("mine.xml"));
    ASSERT_FALSE(data.exitStatus.has_value()) << data.text.toStdString();
    EXPECT_EQ(data.options.world, "Data/xml/config.xml");
}

TEST(CommandLine, QualityNamesAndSizeSpellings)
{
    struct Case {
        QStringList args;
        int quality;
    };
    // Quality names ignore case and accept a space or an underscore in place of the hyphen, as
    // well as the --quality=value form. The levels run low 0, medium 1, very high 3, super high 4
    // and perfect 5.
    for (const Case& c :
         {Case{{"--quality", "low"}, 0}, Case{{"--quality", "MEDIUM"}, 1}, Case{{"--quality", "very high"}, 3},
          Case{{"--quality=super_high"}, 4}, Case{{"--quality", "perfect"}, 5}}) {
        const CommandLine result = parse(c.args);
        ASSERT_FALSE(result.exitStatus.has_value()) << result.text.toStdString();
        EXPECT_EQ(result.options.quality, c.quality) << c.args.join(' ').toStdString();
    }
    // The smallest view the frame allows, and an upper-case X.
    EXPECT_EQ(parse({"--size", "640x400"}).options.size, QSize(640, 400));
    EXPECT_EQ(parse({"--size", "1920X1080"}).options.size, QSize(1920, 1080));
}

// The file is tried before any frame is drawn: a folder under the name is an
// error, an existing picture is kept as it is until the new one replaces it,
// and a try leaves no empty file behind.
TEST(CommandLine, TheScreenshotFileIsTriedWithoutHarm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder with a picture's name passes the suffix check but must still be refused.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    const CommandLine folder = parse({"--screenshot", dir.filePath("folder.png")});
    ASSERT_TRUE(folder.exitStatus.has_value());
    EXPECT_EQ(*folder.exitStatus, 2);
    EXPECT_TRUE(folder.text.contains("folder.png is a folder")) << folder.text.toStdString();

    const QString old = dir.filePath("old.jpg");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier picture");
    }
    // Parsing the name of an existing picture succeeds and leaves its content untouched.
    EXPECT_FALSE(parse({"--screenshot", old}).exitStatus.has_value());
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "earlier picture");

    EXPECT_FALSE(parse({"--screenshot", dir.filePath("new.png")}).exitStatus.has_value());
    // Checking that a new name can be written must not leave the file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("new.png")));
}

TEST(CommandLine, TheToolkitsOwnOptionsAreLeftToIt)
{
    // The toolkit's options and their values are passed over without error, also when mixed with
    // the program's own options.
    for (const QStringList& args : {QStringList{"-platform", "offscreen"}, QStringList{"--display", ":1"},
                                    QStringList{"-style", "Fusion", "--quality", "low"}}) {
        const CommandLine result = parse(args);
        EXPECT_FALSE(result.exitStatus.has_value()) << result.text.toStdString();
    }
    // Those toolkit options do not appear in the program's help.
    EXPECT_FALSE(parse({"--help"}).text.contains("platform")) << "not listed as the program's own";
}

TEST(CommandLine, ScreenshotWithoutFramesDrawsTheDefaultCount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CommandLine result = parse({"--screenshot", dir.filePath("a.jpg")});
    ASSERT_FALSE(result.exitStatus.has_value()) << result.text.toStdString();
    // Without --frames the count is defaultScreenshotFrames.
    EXPECT_EQ(result.options.frames, defaultScreenshotFrames);
}

} // namespace
