// The builder's keys for the engine's cached cube pictures: what changes a
// body's key and what does not, and the refresh that removes the pictures of
// a body whose key changed and leaves the others alone.
#include "bodies/NyPlanet.h"
#include "tools/databuilder/CubeCache.h"
#include "tools/databuilder/OutputFiles.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary root holding the two files kBody names, so a key's file part
// can be changed by rewriting or removing them.
struct CubeCacheFixture : ::testing::Test {
    QTemporaryDir dir;
    fs::path root;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path().toStdString();
        write("Textures/map.bmp", "map bytes");
        write("Terrain/height.bmp", "height bytes");
    }

    void write(const std::string& relative, const std::string& bytes) const
    {
        fs::create_directories((root / relative).parent_path());
        // The stream is a temporary, so it is closed and the bytes are on disk before the next
        // statement computes a key. An existing file is replaced whole.
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }

    std::string key(const QString& xml, int version = kCubeCacheVersion) const
    {
        QDomDocument doc;
        // This uses EXPECT rather than ASSERT because gtest's fatal assertions only work in
        // functions returning void.
        EXPECT_TRUE(doc.setContent(xml));
        return cubeCacheKey(doc.documentElement(), root, version);
    }

    // The engine's six cube pictures of a body, as files.
    void cachePictures(const std::string& body) const
    {
        for (int face = 0; face < 6; ++face)
            write(NyPlanet::cubeCachePathOf(body, face).substr(5), "jpeg");
    }

    int picturesOf(const std::string& body) const
    {
        int n = 0;
        for (int face = 0; face < 6; ++face)
            n += fs::exists(root / NyPlanet::cubeCachePathOf(body, face).substr(5)) ? 1 : 0;
        return n;
    }
};

const QString kBody = QStringLiteral(R"(<PLANET NAME="Earth" TYPE="EARTH" HEIGHT="8000" TEXTURE="Data/Textures/map.bmp">
    <HEIGHTMAP FILENAME="Data/Terrain/height.bmp"/>
  </PLANET>)");

TEST_F(CubeCacheFixture, KeyFollowsTheElementItsFilesAndTheVersion)
{
    const std::string base = key(kBody);
    // A key is 64 characters, and the same element, files and version give the same key.
    EXPECT_EQ(base.size(), 64u);
    EXPECT_EQ(key(kBody), base) << "the same inputs give the same key";

    struct Case {
        const char* what;
        QString xml;
        bool changes;
    } cases[] = {
        {"another relief height", QString(kBody).replace("8000", "9000"), true},
        {"a child element's attribute", QString(kBody).replace("height.bmp", "other.bmp"), true},
        {"a new child element", QString(kBody).replace("</PLANET>", "<DEM FILENAME=\"x.dem\"/></PLANET>"), true},
        {"attributes in another order and other layout",
         QStringLiteral(R"(<PLANET TEXTURE="Data/Textures/map.bmp"   HEIGHT="8000" TYPE="EARTH" NAME="Earth"><HEIGHTMAP
            FILENAME="Data/Terrain/height.bmp"/></PLANET>)"),
         false},
    };
    // The cases set an attribute, a child's attribute or a new child against the same attributes
    // in another order and spacing. Only the last must keep the key, so the key follows the parsed
    // element, not its text.
    for (const Case& c : cases)
        EXPECT_EQ(key(c.xml) != base, c.changes) << c.what;

    EXPECT_NE(key(kBody, kCubeCacheVersion + 1), base) << "a new version";
    write("Textures/map.bmp", "map bytes, changed");
    EXPECT_NE(key(kBody), base) << "a named file's bytes";
    // Putting the map back first means the key tested next differs only by the missing height
    // file.
    write("Textures/map.bmp", "map bytes");
    fs::remove(root / "Terrain/height.bmp");
    EXPECT_NE(key(kBody), base) << "a named file gone";
}

TEST_F(CubeCacheFixture, RefreshRemovesThePicturesOfBodiesWhoseKeyChanged)
{
    // The list has a star, a planet, a moon whose name holds a slash, and a ring. The ring never
    // appears in a refresh result.
    write("xml/planets.xml", R"(<SOLARSYSTEM NAME="S">
        <STAR NAME="Sun" TYPE="SUN"/>
        <PLANET NAME="Earth" TYPE="EARTH" TEXTURE="Data/Textures/map.bmp"/>
        <PLANET NAME="Odd/Name" TYPE="MOON"/>
        <RING NAME="Not cached" RMIN="1" RMAX="2" HEIGHT="1"/>
      </SOLARSYSTEM>)");
    const fs::path list = root / "xml/planets.xml";
    // "Other world" gets pictures but is absent from the list, so no refresh may touch it.
    for (const char* body : {"Sun", "Earth", "Odd/Name", "Other world"})
        cachePictures(body);

    // Pictures without a key come from unknown inputs: all listed bodies are cleared.
    EXPECT_EQ(refreshCubeCaches(root, list), (std::vector<std::string>{"Sun", "Earth", "Odd/Name"}));
    EXPECT_EQ(picturesOf("Earth"), 0);
    EXPECT_EQ(picturesOf("Odd/Name"), 0) << "the engine's safe file name is used";
    EXPECT_EQ(picturesOf("Other world"), 6) << "a body not in the list keeps its pictures";

    // The engine computes them again; nothing changed, so they stay.
    for (const char* body : {"Sun", "Earth", "Odd/Name"})
        cachePictures(body);
    // The first refresh stored the keys. With unchanged inputs, the second finds no body to clear.
    EXPECT_TRUE(refreshCubeCaches(root, list).empty());
    EXPECT_EQ(picturesOf("Earth"), 6);

    // A new colour map: only the Earth's pictures go.
    write("Textures/map.bmp", "a new map");
    // Only Earth names map.bmp, so only its key changes.
    EXPECT_EQ(refreshCubeCaches(root, list), std::vector<std::string>{"Earth"});
    EXPECT_EQ(picturesOf("Earth"), 0);
    EXPECT_EQ(picturesOf("Sun"), 6);

    // An unreadable list changes nothing.
    cachePictures("Earth");
    // With a list that cannot be read, the refresh reports no body and removes nothing.
    EXPECT_TRUE(refreshCubeCaches(root, root / "xml/missing.xml").empty());
    EXPECT_EQ(picturesOf("Earth"), 6);
}

} // namespace
