// Broken worlds and broken files, one change each against a small good world,
// run through the real loader: every one is reported with the file it is in,
// and the program runs on (a damaged caustic frame alone ends it, with a
// message that says which frame and why).
#include "app/NyGameEngine.h"
#include "app/OffscreenGL.h"
#include "bodies/LODObject.h"
#include "common/MessageCapture.h"
#include "common/TestPaths.h"
#include "scene/C3DCamera.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

const char* kConfig = R"(<PARAMS>
<FONT FILENAME="Data/font.bmp" NUMX="16" NUMY="16" CWIDTH="32" CHEIGHT="32" CSPACE="15"/>
<PLAYER FILENAME="Data/xml/player.xml" PARENT="Rock"/>
<PLANETLIST FILENAME="Data/xml/planets.xml"/>
<DATE JULIANDATE="2451545.0"/>
</PARAMS>)";
// The model size is 20; the "model size 0" row keeps it and expects a bounding radius of 10.
const char* kPlayer = R"(<MODEL DIR="Data/Models/" FILE="jet.ms3d" SIZE="20"/>)";
// The rock's tag is left open, so planets() can add attributes before its '>'.
const char* kRock =
    R"(<PLANET NAME="Rock" TYPE="MOON" RADIUS="100000" HEIGHT="1000" ORBIT="1e9" YEAR_DURATION="100" DAY_DURATION="10")";

// A planet list with the rock and whatever the row adds to it.
std::string planets(const std::string& rockAttributes, const std::string& rockChildren = {},
                    const std::string& more = {})
{
    return std::string("<SOLARSYSTEM NAME=\"Test\">\n") + kRock + " " + rockAttributes + ">" + rockChildren +
        "</PLANET>\n" + more + "</SOLARSYSTEM>\n";
}

// The planet list with one attribute of the rock changed.
std::string rockWith(const std::string& from, const std::string& to)
{
    // from has to occur in the default list: the position from find is passed to replace as it is.
    std::string text = planets("");
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Replaces the first occurrence of from in kConfig; when from is absent the text comes back
// unchanged.
std::string config(const std::string& from, const std::string& to)
{
    std::string text = kConfig;
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Encodes a w × h picture in memory in a Qt format such as "BMP", "JPG" or "TGA". The colour
// changes with x and y, and quality 90 applies to the lossy formats.
QByteArray pictureBytes(int w, int h, const char* format)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor((x * 7) & 255, (y * 5) & 255, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// Keeps the first half of a valid file, so a reader runs out of data partway through; the rows
// expect "cut short" messages.
QByteArray cut(QByteArray bytes)
{
    return bytes.left(bytes.size() / 2);
}

// A JPEG whose frame header claims another size.
QByteArray jpegClaiming(int w, int h)
{
    // Starts from a real 32 × 32 JPEG and overwrites only its declared size, so the file still
    // parses up to the frame header.
    QByteArray b = pictureBytes(32, 32, "JPG");
    // After the baseline frame marker FF C0 come a two-byte length and a one-byte precision, so
    // the height is the big-endian pair at +5/+6 and the width the pair at +7/+8. 30000 × 20000
    // writes 0x4E 0x20, then 0x75 0x30.
    const int at = b.indexOf("\xFF\xC0");
    b[at + 5] = char(h >> 8);
    b[at + 6] = char(h);
    b[at + 7] = char(w >> 8);
    b[at + 8] = char(w);
    return b;
}

QByteArray bmpClaiming(int w, int h)
{
    QByteArray b = pictureBytes(8, 8, "BMP");
    // In a BMP header, width and height are 32-bit little-endian values at bytes 18 and 22; pass k
    // writes byte k of each. 30000 becomes 0x30 0x75 0 0.
    for (int k = 0; k < 4; ++k) {
        b[18 + k] = char(w >> (8 * k));
        b[22 + k] = char(h >> (8 * k));
    }
    return b;
}

// One caustic frame of 16 x 16 pixels, stored verbatim, with a chosen size in its header.
QByteArray causticFrame(int w, int h, int length = 512 + 256)
{
    // Zero-filled. The default 768 bytes is a 512-byte header plus 16 × 16 one-byte pixels, the
    // amount the "caustic frame cut" row expects; that row passes 600, leaving 168 missing.
    QByteArray b(length, '\0');
    b[0] = char(0x01);
    b[1] = char(0xDA);
    b[3] = 1;
    // Width and height go big-endian into bytes 6 to 9; 65535 writes 0xFF 0xFF into both pairs.
    b[6] = char(w >> 8);
    b[7] = char(w);
    b[8] = char(h >> 8);
    b[9] = char(h);
    b[11] = 1;
    return b;
}

// Either the world loads and frames run, or the process has to end with status 1.
enum class Outcome { RunsOn, ExitsWithStatus1 };

// One change to the temporary data folder, with path relative to it. remove deletes the file,
// folder puts a directory there, otherwise content is written.
struct File {
    const char* path;
    QByteArray content; // empty together with `remove`: the file is deleted
    bool remove = false;
    bool folder = false; // a folder of that name instead of the file
};

// One table entry, named and printed by what.
struct Row {
    const char* what;
    std::vector<File> files;
    // In an exit row, EXPECT_EXIT takes the warning as a regular expression over standard error,
    // so parentheses are escaped as "\\(".
    std::string warning; // a part of one message (for an exit: of standard error)
    Outcome outcome = Outcome::RunsOn;
    // Runs after loading, with the engine and the temporary folder, for checks a message cannot
    // show.
    std::function<void(NyGameEngine&, const QDir&)> check = {};
    std::string absent = {}; // a text no message may contain
};

// Lets googletest print a Row by its what text instead of its raw bytes.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.what;
}

File cfg(const std::string& text)
{
    return {"Data/xml/config.xml", QByteArray::fromStdString(text)};
}
File player(const std::string& text)
{
    return {"Data/xml/player.xml", QByteArray::fromStdString(text)};
}
File list(const std::string& text)
{
    return {"Data/xml/planets.xml", QByteArray::fromStdString(text)};
}
// The content is written as given, with no checks.
File bytes(const char* path, QByteArray content)
{
    return {path, std::move(content)};
}
File folder(const char* path)
{
    // Sets both remove and folder: SetUp deletes any file at the path, then creates a directory
    // there.
    return {path, {}, true, true};
}

// Counts only the system's top-level children.
std::size_t bodyCount(NyGameEngine& e)
{
    return e.system.children.size();
}

std::vector<Row> rows()
{
    // Adds 70 planets, P0 to P69, one per line. With the rock that makes 71 bodies, so the "70
    // bodies" row expects 64 kept and 7 left out.
    const std::string tooMany = [] {
        std::string more;
        for (int i = 0; i < 70; ++i)
            more += "<PLANET NAME=\"P" + std::to_string(i) +
                "\" RADIUS=\"1000\" HEIGHT=\"10\" ORBIT=\"1e8\" YEAR_DURATION=\"10\" DAY_DURATION=\"1\"/>\n";
        return more;
    }();
    // Prefixes for the expected messages. P ends in ':', so a line number follows it directly; C
    // and M are followed by ':' and a line, or by ': ' and the message.
    const std::string P = "Data/xml/planets.xml:";
    const std::string C = "Data/xml/config.xml";
    const std::string M = "Data/xml/player.xml";

    return {
        // ---- the main configuration
        {"config missing", {{"Data/xml/config.xml", {}, true}}, "Could not open file Data/xml/config.xml"},
        {"config not XML", {cfg("hello")}, "Could not parse file Data/xml/config.xml: line 1, column"},
        {"config cut in a tag",
         {cfg(std::string(kConfig).substr(0, 60))},
         "Could not parse file Data/xml/config.xml: line 2"},
        {"config root misspelt", {cfg("<PARAM/>")}, C + ": the root element is <PARAM>, expected <PARAMS>"},
        {"config element in lower case",
         {cfg(config("<FONT ", "<font "))},
         C + ":2: <font>: element ignored: names are upper case"},
        {"config attribute in lower case",
         {cfg(config("<PLANETLIST FILENAME", "<PLANETLIST filename"))},
         C + ":4: <PLANETLIST>: attribute filename ignored: names are upper case"},
        {"no planet list",
         {cfg(config("<PLANETLIST FILENAME=\"Data/xml/planets.xml\"/>", ""))},
         C + ": no PARAMS:PLANETLIST FILENAME: the solar system stays empty",
         Outcome::RunsOn,
         [](NyGameEngine& e, const QDir&) { EXPECT_EQ(bodyCount(e), 0u); }},
        {"planet list missing", {cfg(config("planets.xml", "gone.xml"))}, "Could not open file Data/xml/gone.xml"},
        {"font grid of 0",
         {cfg(config("NUMX=\"16\"", "NUMX=\"0\""))},
         C + ":2: <FONT> NUMX=\"0\": must be 1 to 256; using 16"},
        {"font grid of 20000 x 20000",
         {cfg(config("NUMX=\"16\" NUMY=\"16\"", "NUMX=\"20000\" NUMY=\"20000\""))},
         C + ":2: <FONT> NUMY=\"20000\": must be 1 to 256; using 16"},
        {"font grid negative",
         {cfg(config("NUMY=\"16\"", "NUMY=\"-3\""))},
         C + ":2: <FONT> NUMY=\"-3\": must be 1 to 256; using 16"},
        {"config missing: the planet list is not looked for under the name none",
         {{"Data/xml/config.xml", {}, true}},
         C + ": no PARAMS:PLANETLIST FILENAME: the solar system stays empty",
         Outcome::RunsOn,
         {},
         "Could not open file none"},
        {"no font element",
         {cfg(config("<FONT ", "<NOFONT "))},
         C + ": no PARAMS:FONT: the heads-up text is not drawn"},
        {"font cell a word",
         {cfg(config("CWIDTH=\"32\"", "CWIDTH=\"wide\""))},
         C + ":2: <FONT> CWIDTH=\"wide\": not a whole number, read as 0"},
        {"font advance negative",
         {cfg(config("CSPACE=\"15\"", "CSPACE=\"-40\""))},
         C + ":2: <FONT> CSPACE=\"-40\": must be 0 to 4096; keeping"},
        {"font cell huge",
         {cfg(config("CHEIGHT=\"32\"", "CHEIGHT=\"100000\""))},
         C + ":2: <FONT> CHEIGHT=\"100000\": must be 0 to 4096; keeping"},
        {"player parent unknown",
         {cfg(config("PARENT=\"Rock\"", "PARENT=\"Pluto\""))},
         C + ":3: <PLAYER> PARENT=\"Pluto\": no body of that name; the jet starts in open space"},
        {"start latitude nan",
         {cfg(config("PARENT=\"Rock\"", "PARENT=\"Rock\" LATITUDE=\"nan\" LONGITUDE=\"3\""))},
         C + ":3: <PLAYER> LATITUDE=\"nan\": not a finite number, read as 0"},
        {"start latitude off the globe",
         {cfg(config("PARENT=\"Rock\"", "PARENT=\"Rock\" LATITUDE=\"400\" LONGITUDE=\"3\""))},
         C + ":3: <PLAYER> LATITUDE=\"400\": must be -90 to 90; using 0"},
        {"start altitude 1e308",
         {cfg(config("PARENT=\"Rock\"", "PARENT=\"Rock\" LATITUDE=\"1\" LONGITUDE=\"3\" ALTITUDE=\"1e308\""))},
         C + ":3: <PLAYER> ALTITUDE=\"1e308\": must be -10000000 to 1e12 metres; using 10000",
         Outcome::RunsOn,
         [](NyGameEngine& e, const QDir&) { EXPECT_LT(e.player->position.length(), 1e6); }},
        {"font picture missing",
         {cfg(config("Data/font.bmp", "Data/nofont.bmp"))},
         C + ":2: <FONT> FILENAME=\"Data/nofont.bmp\": no font picture could be read from it"},
        {"font picture cut",
         {cfg(config("Data/font.bmp", "Data/cut.bmp")), bytes("Data/cut.bmp", cut(pictureBytes(64, 64, "BMP")))},
         "Data/cut.bmp: BMP file cut short: "},
        {"date nan",
         {cfg(config("2451545.0", "nan"))},
         C + ":5: <DATE> JULIANDATE=\"nan\": not a finite number, read as 0"},
        {"date far away",
         {cfg(config("2451545.0", "1e300"))},
         C + ":5: <DATE> JULIANDATE=\"1e300\": out of range; the current time is used"},
        {"year past the integers",
         {cfg(config("JULIANDATE=\"2451545.0\"", "YEAR=\"2147483647\""))},
         C + ":5: <DATE> YEAR=\"2147483647\": out of range; the current time's value is kept"},
        {"month as a word",
         {cfg(config("JULIANDATE=\"2451545.0\"", "MONTH=\"May\""))},
         C + ":5: <DATE> MONTH=\"May\": not a whole number, read as 0"},
        {"second infinite",
         {cfg(config("JULIANDATE=\"2451545.0\"", "SECOND=\"inf\""))},
         C + ":5: <DATE> SECOND=\"inf\": not a finite number, read as 0"},

        // ---- the player file
        {"player file missing", {cfg(config("player.xml", "gone.xml"))}, "Could not open file Data/xml/gone.xml"},
        {"player file not XML", {player("<MODEL")}, "Could not parse file Data/xml/player.xml: line 1"},
        {"player root misspelt", {player("<MODELS/>")}, M + ": the root element is <MODELS>, expected <MODEL>"},
        {"model size nan", {player(R"(<MODEL SIZE="nan"/>)")}, M + ":1: <MODEL> SIZE=\"nan\": not a finite number"},
        {"model size 0",
         {player(R"(<MODEL SIZE="0"/>)")},
         M + ":1: <MODEL> SIZE=\"0\": must be greater than 0 and at most 1000000; keeping 20",
         Outcome::RunsOn,
         [](NyGameEngine& e, const QDir&) { EXPECT_EQ(e.player->boundingRadius, 10.0); }},
        {"model size negative",
         {player(R"(<MODEL SIZE="-20"/>)")},
         M + ":1: <MODEL> SIZE=\"-20\": must be greater than 0"},
        {"model size huge",
         {player(R"(<MODEL SIZE="1e30"/>)")},
         M + ":1: <MODEL> SIZE=\"1e30\": must be greater than 0"},
        {"model attribute in lower case",
         {player(R"(<MODEL size="5"/>)")},
         M + ":1: <MODEL>: attribute size ignored: names are upper case"},
        {"model file missing", {player(R"(<MODEL FILE="none.ms3d"/>)")}, "No valid ms3d model!!!"},
        {"model file missing is named",
         {player(R"(<MODEL FILE="none.ms3d"/>)")},
         "Invalid ms3d file Data/Models/none.ms3d: the file cannot be opened"},
        {"model file name empty: the model folder itself",
         {player(R"(<MODEL DIR="Data/jet/" FILE=""/>)"), folder("Data/jet")},
         "Invalid ms3d file Data/jet/: it is a folder, not a file"},
        {"model file not a model",
         {player(R"(<MODEL DIR="Data/" FILE="text.ms3d"/>)"), bytes("Data/text.ms3d", "just some words, no model")},
         "Invalid ms3d file Data/text.ms3d: not an ms3d file"},

        // ---- the planet list
        {"planet list not XML", {list("SOLARSYSTEM")}, "Could not parse file Data/xml/planets.xml: line 1"},
        {"planet list cut", {list(planets("").substr(0, 50))}, "Could not parse file Data/xml/planets.xml: line 2"},
        {"planet list root misspelt",
         {list("<SOLAR><PLANET/></SOLAR>")},
         "Data/xml/planets.xml: the root element is <SOLAR>, expected <SOLARSYSTEM>"},
        {"planet in lower case",
         {list("<SOLARSYSTEM>\n<planet NAME=\"Rock\"/>\n</SOLARSYSTEM>")},
         P + "2: <planet>: element ignored: names are upper case"},
        {"unknown body element",
         {list(planets("", "", "<MOON NAME=\"Luna\"/>\n"))},
         P + "3: <MOON>: unknown element ignored (PLANET, STAR and RING make bodies)"},
        {"planet attribute in lower case",
         {list(planets("radius=\"5\""))},
         P + "2: <PLANET>: attribute radius ignored: names are upper case"},
        {"radius nan",
         {list(rockWith("RADIUS=\"100000\"", "RADIUS=\"nan\""))},
         P + "2: <PLANET> RADIUS=\"nan\": must be greater than 0; keeping "},
        {"radius infinite",
         {list(rockWith("RADIUS=\"100000\"", "RADIUS=\"inf\""))},
         P + "2: <PLANET> RADIUS=\"inf\": not a finite number, read as 0"},
        {"radius negative",
         {list(rockWith("RADIUS=\"100000\"", "RADIUS=\"-5e5\""))},
         P + "2: <PLANET> RADIUS=\"-5e5\": must be greater than 0; keeping "},
        {"radius zero",
         {list(rockWith("RADIUS=\"100000\"", "RADIUS=\"0\""))},
         P + "2: <PLANET> RADIUS=\"0\": must be greater than 0; keeping "},
        {"radius a word",
         {list(rockWith("RADIUS=\"100000\"", "RADIUS=\"big\""))},
         P + "2: <PLANET> RADIUS=\"big\": not a finite number, read as 0"},
        {"height nan",
         {list(rockWith("HEIGHT=\"1000\"", "HEIGHT=\"nan\""))},
         P + "2: <PLANET> HEIGHT=\"nan\": not a finite number, read as 0"},
        {"height negative",
         {list(rockWith("HEIGHT=\"1000\"", "HEIGHT=\"-100\""))},
         P + "2: <PLANET> HEIGHT=\"-100\": must not be negative; keeping 100"},
        {"height infinite",
         {list(rockWith("HEIGHT=\"1000\"", "HEIGHT=\"inf\""))},
         P + "2: <PLANET> HEIGHT=\"inf\": not a finite number, read as 0"},
        {"orbit nan",
         {list(rockWith("ORBIT=\"1e9\"", "ORBIT=\"nan\""))},
         P + "2: <PLANET> ORBIT=\"nan\": not a finite number, read as 0"},
        {"orbit minus infinity",
         {list(rockWith("ORBIT=\"1e9\"", "ORBIT=\"-inf\""))},
         P + "2: <PLANET> ORBIT=\"-inf\": not a finite number, read as 0"},
        {"year nan",
         {list(rockWith("YEAR_DURATION=\"100\"", "YEAR_DURATION=\"nan\""))},
         P + "2: <PLANET> YEAR_DURATION=\"nan\": not a finite number, read as 0"},
        {"day infinite",
         {list(rockWith("DAY_DURATION=\"10\"", "DAY_DURATION=\"inf\""))},
         P + "2: <PLANET> DAY_DURATION=\"inf\": not a finite number, read as 0"},
        {"axis nan", {list(planets("AXIS_ANGLE=\"nan\""))}, P + "2: <PLANET> AXIS_ANGLE=\"nan\": not a finite number"},
        {"height-picture area with a bound of nan",
         {list(planets("",
                       "<DEM FILENAME=\"Data/area.bmp\" NAME=\"Patch\" LEFT=\"nan\" RIGHT=\"2\" "
                       "BOTTOM=\"1\" TOP=\"2\" MIN_H=\"0\" MAX_H=\"100\"/>")),
          bytes("Data/area.bmp", pictureBytes(8, 8, "BMP"))},
         P + "2: <DEM> LEFT=\"nan\": not a finite number, read as 0"},
        {"atmosphere range nan",
         {list(planets("", "<SKY ATM_RANGE=\"nan\"/>"))},
         P + "2: <SKY> ATM_RANGE=\"nan\": not a finite number, read as 0"},
        {"sea colour nan",
         {list(planets("", "<WATER><COLOR RED=\"nan\"/></WATER>"))},
         P + "2: <COLOR> RED=\"nan\": not a finite number, read as 0"},
        {"clouds radius negative",
         {list(planets("", "<CLOUDS TYPE=\"CLOUDS\" RADIUS=\"-1\"/>"))},
         P + "2: <CLOUDS> RADIUS=\"-1\": must be greater than 0; keeping "},
        {"star radius nan",
         {list(planets("", "", "<STAR NAME=\"Sun\" RADIUS=\"nan\" ORBIT=\"0\" YEAR_DURATION=\"0\"/>\n"))},
         P + "3: <STAR> RADIUS=\"nan\": must be greater than 0; keeping "},
        {"colour map missing", {list(planets("TEXTURE=\"Data/gone.jpg\""))}, "Can't open image Data/gone.jpg"},
        {"colour map with no ending",
         {list(planets("TEXTURE=\"Data/earth.png\""))},
         "Data/earth.png: not a picture this engine reads"},
        {"colour map a folder", {list(planets("TEXTURE=\"Data/xml\""))}, "Data/xml: not a picture this engine reads"},
        {"colour map named empty",
         {list(planets("TEXTURE=\"\""))},
         P + "2: <PLANET> TEXTURE=\"\": no file named; the colours come from the height"},
        {"radius 1e308",
         {list(rockWith("RADIUS=\"100000\"", "RADIUS=\"1e308\""))},
         P + "2: <PLANET> RADIUS=\"1e308\": must be at most 1e15 metres; keeping "},
        {"relief higher than the radius",
         {list(rockWith("HEIGHT=\"1000\"", "HEIGHT=\"1e308\""))},
         P + "2: <PLANET> HEIGHT=\"1e308\": must not be more than the radius; keeping 100"},
        {"orbit 1e308",
         {list(rockWith("ORBIT=\"1e9\"", "ORBIT=\"1e308\""))},
         P + "2: <PLANET> ORBIT=\"1e308\": must be within -1e15 and 1e15 metres; the default is used",
         Outcome::RunsOn,
         [](NyGameEngine& e, const QDir&) {
             // children[0] is the rock. The cast reaches orbitRadius, which must have fallen back
             // below 1e15 after the out-of-range value.
             EXPECT_LT(static_cast<LODObject*>(e.system.children[0])->orbitRadius, 1e15);
         }},
        {"atmosphere range negative",
         {list(planets("", "<SKY ATM_RANGE=\"-1e9\"/>"))},
         P + "2: <SKY> ATM_RANGE=\"-1e9\": must be 0 to 1e15 metres; keeping 10000"},
        {"atmosphere range past the float range",
         {list(planets("", "<SKY ATM_RANGE=\"1e308\"/>"))},
         P + "2: <SKY> ATM_RANGE=\"1e308\": must be 0 to 1e15 metres; keeping 10000"},
        {"sky colour past the float range",
         {list(planets("", "<SKY><COLOR_DN GREEN=\"1e308\"/></SKY>"))},
         P + "2: <COLOR_DN> GREEN=\"1e308\": must be within -1000000 and 1000000; the default is kept"},
        {"kind of body unknown",
         {list(rockWith("TYPE=\"MOON\"", "TYPE=\"moon\""))},
         P + "2: <PLANET> TYPE=\"moon\": not a kind of body (SUN, EARTH, MOON, MARS, GAS, CLOUDS); kept as it was"},
        {"height picture completeness a word",
         {list(planets("HFISCOMPLETE=\"yes\""))},
         P + "2: <PLANET> HFISCOMPLETE=\"yes\": neither true nor false; read as true"},
        {"centre unknown",
         {list(planets("CENTER=\"Nowhere\""))},
         P + "2: <PLANET> CENTER=\"Nowhere\": no body of that name; it orbits the star"},
        {"centre is the body itself",
         {list(planets("CENTER=\"Rock\""))},
         P + "2: <PLANET> CENTER=\"Rock\": a body cannot orbit itself; it orbits the star",
         Outcome::RunsOn,
         [](NyGameEngine& e, const QDir&) {
             // A body named as its own centre falls back to centerName "none".
             EXPECT_EQ(static_cast<LODObject*>(e.system.children[0])->centerName, "none");
         }},
        {"two bodies of one name",
         {list(planets("", "", "<PLANET NAME=\"Rock\" RADIUS=\"1000\" ORBIT=\"2e9\"/>\n"))},
         P + "3: <PLANET> NAME=\"Rock\": a body of this name came before (line 2); only that one is found by name"},
        {"star light number out of range",
         {list(planets("", "",
                       "<STAR NAME=\"Sun\" RADIUS=\"7e8\" ORBIT=\"0\" YEAR_DURATION=\"0\"><LIGHT "
                       "NUMBER=\"99999999999999999999\"/></STAR>\n"))},
         P + "3: <LIGHT> NUMBER=\"99999999999999999999\": not a light number 0 to 7; the star gives no light"},
        {"surface object width nan",
         {list(planets("", "<ROCK NAME=\"stone\" WIDTH=\"nan\" HEIGHT=\"1\" DENSITY=\"1\" MIN_H=\"0\" MAX_H=\"1\"/>"))},
         P + "2: <ROCK> WIDTH=\"nan\": not a finite number, read as 0"},
        {"surface object height past the float range",
         {list(
             planets("", "<ROCK NAME=\"stone\" WIDTH=\"1\" HEIGHT=\"1e308\" DENSITY=\"1\" MIN_H=\"0\" MAX_H=\"1\"/>"))},
         P + "2: <ROCK> HEIGHT=\"1e308\": not a finite number, read as 0"},
        {"surface object without a width",
         {list(planets("", "<ROCK NAME=\"stone\" HEIGHT=\"1\" DENSITY=\"1\" MIN_H=\"0\" MAX_H=\"1\"/>"))},
         P + "2: ROCK stone has no WIDTH and is left out"},
        {"colour map cut",
         {list(planets("TEXTURE=\"Data/cut.jpg\"")), bytes("Data/cut.jpg", cut(pictureBytes(256, 128, "JPG")))},
         "Data/cut.jpg: JPEG file cut short: its data ends at row "},
        {"colour map claims 30000 x 20000",
         {list(planets("TEXTURE=\"Data/huge.jpg\"")), bytes("Data/huge.jpg", jpegClaiming(30000, 20000))},
         "Data/huge.jpg: JPEG declares 30000 x 20000 pixels, more than this engine reads"},
        {"colour map BMP claims 30000 x 20000",
         {list(planets("TEXTURE=\"Data/huge.bmp\"")), bytes("Data/huge.bmp", bmpClaiming(30000, 20000))},
         "Data/huge.bmp: BMP declares 30000 x 20000 pixels, more than this engine reads"},
        {"colour map BMP cut",
         {list(planets("TEXTURE=\"Data/cut.bmp\"")), bytes("Data/cut.bmp", cut(pictureBytes(64, 64, "BMP")))},
         "Data/cut.bmp: BMP file cut short: "},
        {"colour map TGA cut",
         {list(planets("TEXTURE=\"Data/cut.tga\"")), bytes("Data/cut.tga", cut(pictureBytes(16, 16, "TGA")))},
         "Data/cut.tga: "},
        {"height picture of 1 x 1",
         {list(planets("HEIGHTFIELD=\"Data/dot.bmp\"")), bytes("Data/dot.bmp", pictureBytes(1, 1, "BMP"))},
         "Data/dot.bmp: a height picture of 1 x 1 pixels is too small (2 x 2 at least); procedural heights are used",
         Outcome::RunsOn,
         [](NyGameEngine& e, const QDir&) {
             // After the 1 × 1 height picture is rejected, the procedural heights give a
             // heightfieldSize of 256.
             EXPECT_EQ(static_cast<LODObject*>(e.system.children[0])->heightfieldSize, 256);
         }},
        {"height picture cut",
         {list(planets("HEIGHTFIELD=\"Data/cut.jpg\"")), bytes("Data/cut.jpg", cut(pictureBytes(128, 64, "JPG")))},
         "Data/cut.jpg: JPEG file cut short"},
        {"detail texture is text",
         {list(planets("FINETEX1=\"Data/note.bmp\"")), bytes("Data/note.bmp", "not a picture")},
         "Could not open texture file Data/note.bmp"},
        {"name climbs out of the data folder",
         {list(rockWith("NAME=\"Rock\"", "NAME=\"../../../X/Rock\""))},
         "",
         Outcome::RunsOn,
         [](NyGameEngine& e, const QDir& dir) {
             // A name with "../" creates no folder outside the temporary folder or inside it, the
             // body still loads, and its six cube pictures still land in Data/cubemaps.
             EXPECT_FALSE(QDir(dir.filePath("../../X")).exists());
             EXPECT_FALSE(QDir(dir.filePath("X")).exists());
             EXPECT_EQ(e.system.children.size(), 1u);
             EXPECT_EQ(QDir(dir.filePath("Data/cubemaps")).entryList({"*cube0*.jpg"}).size(), 6);
         }},
        {"name of 600 characters",
         {list(rockWith("NAME=\"Rock\"", "NAME=\"" + std::string(600, 'N') + "\""))},
         "",
         Outcome::RunsOn,
         [](NyGameEngine&, const QDir& dir) {
             // A 600-character name still yields six cached cube pictures that begin with N.
             EXPECT_EQ(QDir(dir.filePath("Data/cubemaps")).entryList({"N*cube0*.jpg"}).size(), 6);
         }},
        {"70 bodies",
         {list(planets("", "", tooMany))},
         P + "1: <SOLARSYSTEM>: more than 64 bodies; the last 7 are left out",
         Outcome::RunsOn,
         [](NyGameEngine& e, const QDir&) { EXPECT_EQ(bodyCount(e), 64u); }},
        {"ring without thickness",
         {list(planets("", "", R"(<RING NAME="Band" RMIN="2e5" RMAX="3e5" HEIGHT="0"/>)"))},
         P + "3: <RING>: Ring Band skipped: HEIGHT (0.000000) must be greater than 0"},
        {"ring inside out",
         {list(planets("", "", R"(<RING NAME="Band" RMIN="-1" RMAX="3e5" HEIGHT="10"/>)"))},
         P + "3: <RING>: Ring Band skipped: RMIN (-1.000000) must not be negative"},
        {"ring outer radius nan",
         {list(planets("", "", R"(<RING NAME="Band" RMIN="2e5" RMAX="nan" HEIGHT="10"/>)"))},
         P + "3: <RING>: Ring Band skipped: RMAX is missing or not a number"},
        {"ring outer radius 1e308",
         {list(planets("", "", R"(<RING NAME="Band" RMIN="2e5" RMAX="1e308" HEIGHT="10"/>)"))},
         P + "3: <RING>: Ring Band skipped: RMAX and HEIGHT must be at most 1e15 metres"},
        {"ring picture cut",
         {list(planets("", "", R"(<RING NAME="Band" RMIN="2e5" RMAX="3e5" HEIGHT="10" RINGTEX="Data/cut.bmp"/>)")),
          bytes("Data/cut.bmp", cut(pictureBytes(64, 8, "BMP")))},
         "Data/cut.bmp: BMP file cut short"},
        {"cube cache cut",
         {bytes("Data/cubemaps/Rockcube02.jpg", cut(pictureBytes(256, 256, "JPG")))},
         "Data/cubemaps/Rockcube02.jpg: JPEG file cut short"},
        {"cube cache of another size",
         {bytes("Data/cubemaps/Rockcube04.jpg", pictureBytes(64, 32, "JPG"))},
         "Data/cubemaps/Rockcube04.jpg: cached cube picture is 64 x 32, expected 256 x 256; computed again"},

        // ---- the sea's caustic frames: without them there is no sea, so the program ends
        {"caustic frame claims 65535 x 65535",
         {bytes("Data/Water/caust03.bw", causticFrame(65535, 65535))},
         "Data/Water/caust03.bw: could not load image file\ncaustic frame 3: header says 65535 x 65535 pixels, more "
         "than 4096",
         Outcome::ExitsWithStatus1},
        {"caustic frame cut",
         {bytes("Data/Water/caust07.bw", causticFrame(16, 16, 600))},
         "Data/Water/caust07.bw: could not load image file\ncaustic frame 7: header says 16 x 16 pixels, which needs "
         "at "
         "least 768 bytes, but the file has 600 \\(168 missing\\)",
         Outcome::ExitsWithStatus1},
        {"caustic frame missing",
         {{"Data/Water/caust31.bw", {}, true}},
         "Data/Water/caust31.bw: could not load image file\ncaustic frame 31: the file cannot be opened",
         Outcome::ExitsWithStatus1},
        {"caustic frame is a folder",
         {folder("Data/Water/caust13.bw")},
         "Data/Water/caust13.bw: could not load image file\ncaustic frame 13: it is a folder, not a file",
         Outcome::ExitsWithStatus1},
        {"caustic frame not SGI",
         {bytes("Data/Water/caust00.bw", "GIF89a and then some more bytes")},
         "Data/Water/caust00.bw: could not load image file\ncaustic frame 0: not an SGI image",
         Outcome::ExitsWithStatus1},
    };
}

// For each row, builds a temporary folder laid out like the program's data folder, applies the
// row's files and makes it the current directory; TearDown restores the old one.
class MalformedWorld : public ::testing::TestWithParam<Row> {
protected:
    QTemporaryDir dir;
    // Read when the fixture is constructed, before SetUp changes the current directory.
    QString previous = QDir::currentPath();

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir data(dir.path());
        data.mkpath("Data/xml");
        data.mkpath("Data/cubemaps");
        data.mkpath("Data/Water");
        // Assets no row changes are linked from the source tree instead of copied.
        for (const char* item : {"blend", "Models", "font.bmp", "black.bmp"})
            QFile::link(QString::fromStdString(sourcePath(std::string("Data/") + item)),
                        dir.filePath(QString("Data/") + item));
        // The caustic frames are copied: some rows damage one of them.
        for (int c = 0; c < 32; ++c) {
            // Names run caust00.bw to caust31.bw. Each of the 32 frames is copied, so a row can
            // overwrite or remove one without touching the source tree.
            const QString name = QString("Data/Water/caust%1.bw").arg(c, 2, 10, QChar('0'));
            QFile::copy(QString::fromStdString(sourcePath(name.toStdString())), dir.filePath(name));
        }
        // The good files are written first; the row's files then replace, delete or shadow them.
        write("Data/xml/config.xml", kConfig);
        write("Data/xml/player.xml", kPlayer);
        write("Data/xml/planets.xml", planets("").c_str());
        // For each file, a removal comes first, then either a folder or new content. A removal
        // alone leaves the path missing.
        for (const File& f : GetParam().files) {
            if (f.remove)
                QFile::remove(dir.filePath(f.path));
            if (f.folder)
                data.mkpath(f.path);
            else if (!f.remove)
                write(f.path, f.content);
        }
        // Set last, so the loader's relative paths such as Data/xml/config.xml resolve inside this
        // folder.
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }

    void write(const QString& name, const QByteArray& text)
    {
        // Removing first turns a linked path into a new file, instead of writing through the link
        // into the source tree.
        QFile::remove(dir.filePath(name));
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

// Loads the world and runs two frames.
void loadAndFly(NyGameEngine& engine)
{
    // loadWorld reads the files before GL is set up and sized. The two advance-and-render passes
    // then bring out errors that appear only while drawing.
    engine.loadWorld();
    engine.initializeGL();
    engine.resizeGL(64, 64);
    for (int frame = 0; frame < 2; ++frame) {
        engine.advanceFrame(10);
        engine.renderFrame(10);
    }
}

TEST_P(MalformedWorld, IsReportedByFileAndTheProgramGoesOn)
{
    const Row& row = GetParam();
    OffscreenGL gl{64, 64};
    ASSERT_TRUE(gl.valid());
    gl.makeCurrent();

    // Rows that end the program are checked in a death test, since a normal run would take the
    // whole test binary down.
    if (row.outcome == Outcome::ExitsWithStatus1) {
        // The caustics are loaded once per process, with the first planet: the
        // check runs in a fresh process that loads this world first.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // In the child, reportInvalidModel does nothing, so no box can block the run. The exit
        // code must be 1 and standard error must match row.warning.
        EXPECT_EXIT(
            {
                NyGameEngine engine;
                engine.reportInvalidModel = [] {};
                loadAndFly(engine);
            },
            ::testing::ExitedWithCode(1), row.warning);
        return;
    }

    // Captures messages over the engine's whole life, including its destruction at the closing
    // brace.
    MessageCapture cap;
    {
        NyGameEngine engine;
        // The model warning becomes a logged message, so the "model file missing" row can match it
        // and no modal box opens.
        engine.reportInvalidModel = [] { qWarning("No valid ms3d model!!!"); };
        loadAndFly(engine);
        EXPECT_TRUE(engine.worldLoaded);
        ASSERT_TRUE(engine.player && engine.camera);
        // The sum is finite only if all three coordinates are finite.
        EXPECT_TRUE(std::isfinite(engine.player->position.x + engine.player->position.y + engine.player->position.z));
        // Whatever the bad input, every top-level body must end up with a finite, positive
        // bounding radius.
        for (C3DBase* body : engine.system.children)
            EXPECT_TRUE(std::isfinite(body->boundingRadius) && body->boundingRadius > 0.0) << body->name;
        if (row.check)
            row.check(engine, QDir(dir.path()));
        // The offscreen context is made current again before engine is destroyed at the brace.
        gl.makeCurrent();
    }
    // An empty warning means the row relies on check or absent alone.
    if (!row.warning.empty()) {
        std::string seen;
        for (const std::string& m : cap.messages())
            if (m.rfind("searching[", 0) != 0)
                seen += "\n  " + m;
        EXPECT_TRUE(cap.containsPart(row.warning)) << "expected: " << row.warning << "\nseen:" << seen;
    }
    if (!row.absent.empty())
        EXPECT_FALSE(cap.containsPart(row.absent)) << row.absent;
}

// Test names come from what, with every non-alphanumeric character turned into '_': "config
// missing" becomes config_missing. googletest accepts only letters, digits and '_', and the names
// must be unique.
INSTANTIATE_TEST_SUITE_P(Table, MalformedWorld, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace

namespace {

// The model warning is a real modal box in a real window. While it waits, the
// window's expose events, the update requests and the frame timer must not
// start the loader again: one box, one world.
TEST(MalformedWorldWindow, ModelWarningBoxLoadsTheWorldOnce)
{
    // Same layout as the fixture, but Water is linked rather than copied, since no caustic frame
    // is changed here.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir data(dir.path());
    data.mkpath("Data/xml");
    data.mkpath("Data/cubemaps");
    for (const char* item : {"Water", "blend", "Models", "font.bmp", "black.bmp"})
        QFile::link(QString::fromStdString(sourcePath(std::string("Data/") + item)),
                    dir.filePath(QString("Data/") + item));
    // Unlike the fixture's write, this does not remove the path first; none of these three paths
    // is a link.
    const auto write = [&](const char* name, const std::string& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.c_str());
    };
    write("Data/xml/config.xml", kConfig);
    // The player names a model that does not exist, which brings up the warning box this test
    // counts.
    write("Data/xml/player.xml", R"(<MODEL FILE="none.ms3d"/>)");
    write("Data/xml/planets.xml", planets(""));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());

    // Counts boxes accepted by closer; it must end at 1.
    int boxes = 0;
    QTimer closer;
    // Every 25 ms, looks for a modal message box. A box is accepted only on its 20th tick, about
    // half a second, so the window can request frames while it is up.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Give the window time to ask for frames while the box is up.
            static int waited = 0;
            if (++waited < 20)
                return;
            waited = 0;
            ++boxes;
            box->accept();
        }
    });
    closer.start(25);

    {
        NyGameEngine engine;
        engine.resize(160, 120);
        engine.show();
        QTimer frames;
        // The frame timer calls animate every 10 ms, one of the triggers that must not start a
        // second load.
        QObject::connect(&frames, &QTimer::timeout, &engine, &NyGameEngine::animate);
        frames.start(10);
        QElapsedTimer waiting;
        waiting.start();
        // Pumps events until the world is loaded, for at most 60 seconds.
        while (!engine.worldLoaded && waiting.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        // A little longer: a second load would show its box now.
        while (waiting.elapsed() < 1500 + (engine.worldLoaded ? 0 : 60000))
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        // The frame timer stops before the checks and before the engine it points at is destroyed.
        frames.stop();
        EXPECT_TRUE(engine.worldLoaded);
        // Exactly one accepted box means the loader ran once in spite of the expose events, update
        // requests and frame timer.
        EXPECT_EQ(boxes, 1);
        // One body, the rock, confirms the planet list was loaded once.
        EXPECT_EQ(engine.system.children.size(), 1u);
    }
    // closer stops only after the engine is gone, so a box that opens late still gets answered.
    closer.stop();
    QDir::setCurrent(previous);
}

} // namespace
