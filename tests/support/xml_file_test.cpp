/*
 * Exercises XmlFile: opening files, where a failed open keeps the document already loaded, the
 * colon-separated path lookup in findNode with its "searching[...] at node[...]" line for each
 * visited node, root and name checks, and the attribute readers readColour and number with their
 * warnings. Fixed fixtures come from the source tree through fixture(); cases that need a known
 * line number or unusual content write temporary files named after the process id and remove them
 * afterwards. MessageCapture collects both warnings and trace lines, so each case compares the
 * exact messages in order.
 */
#include "support/XmlFile.h"

#include "common/MessageCapture.h"
#include "common/TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Resolves a fixture under tests/support/fixtures in the source tree, so results do not depend on
// the working directory.
QString fixture(const char* name)
{
    return QString::fromStdString(sourcePath(std::string("tests/support/fixtures/") + name));
}

// Builds one trace line as findNode prints it: searching("PLAYER", "DATE") gives
// "searching[PLAYER] at node[DATE]".
std::string searching(const char* segment, const char* node)
{
    return std::string("searching[") + segment + "] at node[" + node + "]";
}

// One lookup: fixture file, colon-separated path, expected element and every trace line expected,
// in order.
struct FindCase {
    const char* file;
    const char* path;
    const char* found; // tag of the expected element, "#NAME" appended if it has one; nullptr: null node
    // Includes the siblings stepped over before a match, so the list shows exactly how far each
    // level's walk went.
    std::vector<std::string> trace;
};

class FindNodeTest : public ::testing::TestWithParam<FindCase> { };

TEST_P(FindNodeTest, FollowsFirstMatchPerLevelAndTracesEveryVisitedNode)
{
    const FindCase& c = GetParam();
    XmlFile xml;
    ASSERT_TRUE(xml.openXml(fixture(c.file)));

    MessageCapture cap;
    // Capture starts after openXml, so only the lookup's own trace is compared.
    const QDomNode node = xml.findNode(QString::fromLatin1(c.path));

    EXPECT_EQ(cap.messages(), c.trace);
    if (!c.found) {
        EXPECT_TRUE(node.isNull());
        // Reading an attribute from the null result must fall back to the supplied default.
        EXPECT_TRUE(node.toElement().attribute("FILENAME", "none") == "none");
        return;
    }
    ASSERT_FALSE(node.isNull());
    const QDomElement e = node.toElement();
    // Tag plus "#NAME" tells the two PLANET elements of xml_nested.xml apart.
    QString id = e.tagName();
    if (e.hasAttribute("NAME"))
        id += "#" + e.attribute("NAME");
    EXPECT_EQ(id.toStdString(), c.found);
}

// Each level walks siblings from the first child and stops at the first name match: for
// "PARAMS:FONT" the children DATE, PLANETLIST and PLAYER are traced before FONT; comment nodes are
// traced under the name "#comment".
INSTANTIATE_TEST_SUITE_P(
    Paths, FindNodeTest,
    ::testing::Values(
        FindCase{"xml_params.xml",
                 "PARAMS:PLAYER",
                 "PLAYER",
                 {searching("PARAMS", "PARAMS"), searching("PLAYER", "DATE"), searching("PLAYER", "PLANETLIST"),
                  searching("PLAYER", "PLAYER")}},
        FindCase{"xml_params.xml",
                 "PARAMS:FONT",
                 "FONT",
                 {searching("PARAMS", "PARAMS"), searching("FONT", "DATE"), searching("FONT", "PLANETLIST"),
                  searching("FONT", "PLAYER"), searching("FONT", "FONT")}},
        // The first segment names the root element itself.
        FindCase{"xml_nested.xml", "SOLARSYSTEM", "SOLARSYSTEM", {searching("SOLARSYSTEM", "SOLARSYSTEM")}},
        // An unknown root name walks the root and its siblings, then gives up.
        FindCase{"xml_params.xml", "FOO", nullptr, {searching("FOO", "PARAMS"), searching("FOO", "#comment")}},
        FindCase{"xml_params.xml", "PLAYER", nullptr, {searching("PLAYER", "PARAMS"), searching("PLAYER", "#comment")}},
        FindCase{"xml_params.xml",
                 "PARAMS:MISSING",
                 nullptr,
                 {searching("PARAMS", "PARAMS"), searching("MISSING", "DATE"), searching("MISSING", "PLANETLIST"),
                  searching("MISSING", "PLAYER"), searching("MISSING", "FONT")}},
        // Names are compared case-sensitively.
        FindCase{"xml_params.xml",
                 "params:player",
                 nullptr,
                 {searching("params", "PARAMS"), searching("params", "#comment")}},
        // Comments are stepped over; the first PLANET is the one found.
        FindCase{
            "xml_nested.xml",
            "SOLARSYSTEM:PLANET",
            "PLANET#First",
            {searching("SOLARSYSTEM", "SOLARSYSTEM"), searching("PLANET", "#comment"), searching("PLANET", "PLANET")}},
        FindCase{"xml_nested.xml",
                 "SOLARSYSTEM:PLANET:SEA",
                 "SEA",
                 {searching("SOLARSYSTEM", "SOLARSYSTEM"), searching("PLANET", "#comment"),
                  searching("PLANET", "PLANET"), searching("SEA", "SEA")}},
        // Only the first PLANET is searched: CLOUDS below the second one is not found.
        FindCase{"xml_nested.xml",
                 "SOLARSYSTEM:PLANET:CLOUDS",
                 nullptr,
                 {searching("SOLARSYSTEM", "SOLARSYSTEM"), searching("PLANET", "#comment"),
                  searching("PLANET", "PLANET"), searching("CLOUDS", "SEA")}},
        // A trailing ':' asks for a nameless child, which never exists.
        FindCase{"xml_nested.xml",
                 "SOLARSYSTEM:PLANET:SEA:",
                 nullptr,
                 {searching("SOLARSYSTEM", "SOLARSYSTEM"), searching("PLANET", "#comment"),
                  searching("PLANET", "PLANET"), searching("SEA", "SEA")}}));

// A default XmlFile has no document, so the lookup is null and not a single node is traced.
TEST(XmlFileTest, FreshFileFindsNothingAndTracesNothing)
{
    XmlFile xml;
    MessageCapture cap;
    EXPECT_TRUE(xml.findNode("PARAMS:FONT").isNull());
    EXPECT_TRUE(cap.messages().empty());
}

TEST(XmlFileTest, MissingFileIsReportedAndKeepsThePreviousDocument)
{
    XmlFile xml;
    ASSERT_TRUE(xml.openXml(fixture("xml_params.xml")));

    const QString missing = fixture("xml_no_such_file.xml");
    MessageCapture cap;
    EXPECT_FALSE(xml.openXml(missing));
    EXPECT_EQ(cap.messages(), std::vector<std::string>{"Could not open file " + missing.toStdString()});

    // A player file that fails to open leaves MODEL to be searched in the main
    // configuration, where it is not found.
    cap.clear();
    EXPECT_TRUE(xml.findNode("MODEL").isNull());
    EXPECT_EQ(cap.messages(), (std::vector<std::string>{searching("MODEL", "PARAMS"), searching("MODEL", "#comment")}));
    // The earlier document is intact: its PLAYER element still has PARENT="Earth".
    EXPECT_EQ(xml.findNode("PARAMS:PLAYER").toElement().attribute("PARENT").toStdString(), "Earth");
}

TEST(XmlFileTest, UnparsableFileIsReportedAndKeepsThePreviousDocument)
{
    XmlFile xml;
    ASSERT_TRUE(xml.openXml(fixture("xml_params.xml")));

    const QString broken = fixture("xml_broken.xml");
    MessageCapture cap;
    EXPECT_FALSE(xml.openXml(broken));
    // The message says where the parser gave up: SIZE is never closed.
    EXPECT_EQ(cap.messages(),
              std::vector<std::string>{"Could not parse file " + broken.toStdString() +
                                       ": line 4, column 8: Opening and ending tag mismatch."});
    EXPECT_TRUE(xml.findNode("MODEL").isNull());
    // The root still belongs to the first file after the failed parse.
    EXPECT_EQ(xml.root.tagName().toStdString(), "PARAMS");
    EXPECT_FALSE(xml.findNode("PARAMS:FONT").isNull());
}

// With no earlier document to keep, a failed first open leaves nothing to walk, so even the trace
// stays empty.
TEST(XmlFileTest, UnparsableFirstFileLeavesNothingToFind)
{
    XmlFile xml;
    MessageCapture cap;
    EXPECT_FALSE(xml.openXml(fixture("xml_broken.xml")));
    cap.clear();
    EXPECT_TRUE(xml.findNode("MODEL").isNull());
    EXPECT_TRUE(cap.messages().empty());
}

// A file nested a hundred thousand levels deep is refused before the DOM
// (which builds and frees it level by level) sees it; a world's own depth is fine.
TEST(XmlFileTest, FilesNestedTooDeepAreRefusedWithTheirPlace)
{
    // The process id in the name keeps parallel test processes from writing the same file.
    const QString path =
        QDir::temp().filePath(QString("velmora_xml_deep_%1.xml").arg(QCoreApplication::applicationPid()));
    const auto writeNested = [&](int depth) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<SOLARSYSTEM>\n" + QByteArray("<X>").repeated(depth) + QByteArray("</X>").repeated(depth) +
                  "\n</SOLARSYSTEM>");
    };
    XmlFile xml;
    // 200 X levels under the root stays within the 256-deep limit that the refusal message names.
    writeNested(200);
    EXPECT_TRUE(xml.openXml(path));
    // The same path is overwritten and reopened on the same XmlFile that already holds the shallow
    // document.
    writeNested(100000);
    MessageCapture cap;
    EXPECT_FALSE(xml.openXml(path));
    ASSERT_EQ(cap.messages().size(), 1u);
    const std::string message = cap.messages().front();
    // Only the prefix is fixed; the column is left free.
    EXPECT_EQ(message.rfind("Could not parse file " + path.toStdString() + ": line 2, column ", 0), 0u) << message;
    EXPECT_NE(message.find("elements nested more than 256 deep"), std::string::npos) << message;
    QFile::remove(path);
}

TEST(XmlFileTest, SuccessfulOpenReplacesTheDocument)
{
    XmlFile xml;
    ASSERT_TRUE(xml.openXml(fixture("xml_params.xml")));
    ASSERT_TRUE(xml.openXml(fixture("xml_nested.xml")));
    EXPECT_TRUE(xml.findNode("PARAMS:PLAYER").isNull());
    EXPECT_FALSE(xml.findNode("SOLARSYSTEM:PLANET").isNull());
}

// Attribute text for a COLOUR element and the three channels expected after reading it over the
// defaults 0.1, 0.2, 0.3.
struct ColourCase {
    const char* attributes;
    double red, green, blue;
};

class ReadColourTest : public ::testing::TestWithParam<ColourCase> { };

TEST_P(ReadColourTest, ReplacesOnlyTheChannelsThatArePresent)
{
    const ColourCase& c = GetParam();
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QString("<COLOUR %1/>").arg(c.attributes)));

    // A distinct default per channel shows which channels were overwritten and which were left
    // alone.
    double red = 0.1, green = 0.2, blue = 0.3;
    XmlFile::readColour(doc.documentElement(), red, green, blue);
    EXPECT_DOUBLE_EQ(red, c.red);
    EXPECT_DOUBLE_EQ(green, c.green);
    EXPECT_DOUBLE_EQ(blue, c.blue);
}

INSTANTIATE_TEST_SUITE_P(Attributes, ReadColourTest,
                         ::testing::Values(ColourCase{"GREEN=\"0.5\"", 0.1, 0.5, 0.3},
                                           ColourCase{"RED=\"1\" GREEN=\"0.75\" BLUE=\"0.25\"", 1.0, 0.75, 0.25},
                                           ColourCase{"", 0.1, 0.2, 0.3},
                                           // Names are upper case and compared exactly.
                                           ColourCase{"red=\"1\" Blue=\"1\"", 0.1, 0.2, 0.3},
                                           // A value that is not a number reads as 0 (and is reported).
                                           ColourCase{"BLUE=\"bright\"", 0.1, 0.2, 0.0},
                                           ColourCase{"RED=\"nan\" GREEN=\"inf\"", 0.0, 0.0, 0.3},
                                           // Past what a float channel holds: the default stays.
                                           ColourCase{"RED=\"1e308\" BLUE=\"-2e6\"", 0.1, 0.2, 0.3}));

// Text for V's attributes, the fallback passed to number, the expected result and the expected
// warning suffix.
struct NumberCase {
    const char* attributes;
    double fallback;
    double expected;
    const char* warning; // nullptr: silent
};

class NumberTest : public ::testing::TestWithParam<NumberCase> { };

// Rebuilt in both places the name is needed, so writer and reader agree on the same file.
QString numberFixtureName()
{
    return QString("velmora_xml_number_%1.xml").arg(QCoreApplication::applicationPid());
}

// Qt's conversion takes "nan" and "inf" as numbers; the reader does not.
TEST_P(NumberTest, NonFiniteOrNonNumericTextReadsAsZeroWithAWarning)
{
    const NumberCase& c = GetParam();
    XmlFile xml;
    {
        // The fixture is written here so the line number in the warning is known.
        // One file per process: ctest runs the cases side by side.
        QFile out(QDir::temp().filePath(numberFixtureName()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QString("<A>\n<V %1/>\n</A>").arg(c.attributes).toUtf8());
    }
    const QString path = QDir::temp().filePath(numberFixtureName());
    ASSERT_TRUE(xml.openXml(path));
    MessageCapture cap;
    // A missing X gives the fallback silently; X present with unusable text gives 0 and one
    // warning.
    const double value = XmlFile::number(xml.root.firstChildElement(), "X", c.fallback);
    EXPECT_EQ(value, c.expected);
    if (c.warning)
        EXPECT_EQ(cap.messages(), std::vector<std::string>{path.toStdString() + ":2: <V> " + c.warning});
    else
        EXPECT_TRUE(cap.messages().empty());
    QFile::remove(path);
}

// Surrounding spaces are accepted (" -1e3 " reads as -1000); "1e999" overflows to infinity and is
// refused like "-inf"; an empty value counts as present and warns, unlike the absent attribute
// that returns the 7.0 fallback.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTest,
    ::testing::Values(NumberCase{"X=\"2.5\"", 7.0, 2.5, nullptr}, NumberCase{"X=\" -1e3 \"", 7.0, -1000.0, nullptr},
                      NumberCase{"", 7.0, 7.0, nullptr},
                      NumberCase{"X=\"nan\"", 7.0, 0.0, "X=\"nan\": not a finite number, read as 0"},
                      NumberCase{"X=\"-inf\"", 7.0, 0.0, "X=\"-inf\": not a finite number, read as 0"},
                      NumberCase{"X=\"1e999\"", 7.0, 0.0, "X=\"1e999\": not a finite number, read as 0"},
                      NumberCase{"X=\"ten\"", 7.0, 0.0, "X=\"ten\": not a finite number, read as 0"},
                      NumberCase{"X=\"\"", 7.0, 0.0, "X=\"\": not a finite number, read as 0"}));

TEST(XmlFileTest, WrongRootAndLowerCaseNamesAreReportedWithTheFile)
{
    const QString path = QDir::temp().filePath("velmora_xml_root.xml");
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<params>\n<FONT numx=\"16\"/>\n<player/>\n</params>");
    }
    XmlFile xml;
    ASSERT_TRUE(xml.openXml(path));
    MessageCapture cap;
    // The root tag is compared exactly: "PARAMS" fails with one warning naming the root found,
    // "params" passes without a message.
    EXPECT_FALSE(xml.expectRoot("PARAMS"));
    EXPECT_TRUE(xml.expectRoot("params"));
    // On the root it reports the child <player> but not the root's own lower-case tag; on FONT it
    // reports the attribute numx; each warning carries the file and that element's line.
    XmlFile::warnLowerCaseNames(xml.root);
    XmlFile::warnLowerCaseNames(xml.root.firstChildElement());
    const std::string p = path.toStdString();
    EXPECT_EQ(cap.messages(),
              (std::vector<std::string>{
                  p + ": the root element is <params>, expected <PARAMS>; nothing is read from it",
                  p + ":3: <player>: element ignored: names are upper case",
                  p + ":2: <FONT>: attribute numx ignored: names are upper case",
              }));
    QFile::remove(path);
}

// A null element has no attributes, so every channel keeps its default.
TEST(ReadColourNullTest, NullElementKeepsTheDefaults)
{
    double red = 0.1, green = 0.2, blue = 0.3;
    XmlFile::readColour(QDomElement(), red, green, blue);
    EXPECT_DOUBLE_EQ(red, 0.1);
    EXPECT_DOUBLE_EQ(green, 0.2);
    EXPECT_DOUBLE_EQ(blue, 0.3);
}

} // namespace
