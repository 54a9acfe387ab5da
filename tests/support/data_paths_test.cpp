#include "support/DataPaths.h"

#include "support/CImage.h"
#include "support/XmlFile.h"

#include <QImage>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

// A scratch world in three folders: <tmp>/work/Data (the working directory's),
// <tmp>/xdg/velmora (the user's) and <tmp>/share/velmora (the installed one).
// The test runs inside <tmp>/work and puts everything back afterwards.
class DataPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        ASSERT_TRUE(QDir(root).mkpath("work"));
        savedCwd = QDir::currentPath();
        savedXdg = qgetenv("XDG_DATA_HOME");
        hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        savedHome = qgetenv("HOME");
        qputenv("XDG_DATA_HOME", (root + "/xdg").toLocal8Bit());
        setInstalledDataFolder(root + "/share/velmora");
        ASSERT_TRUE(QDir::setCurrent(root + "/work"));
    }
    void TearDown() override
    {
        QDir::setCurrent(savedCwd);
        if (hadXdg)
            qputenv("XDG_DATA_HOME", savedXdg);
        else
            qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", savedHome);
        setInstalledDataFolder({});
        setWorldDataTree({});
    }

    QString folder(const QString& which) const
    {
        if (which == "work")
            return root + "/work/Data";
        if (which == "user")
            return root + "/xdg/velmora";
        return root + "/share/velmora";
    }
    void put(const QString& which, const QString& rest, const QByteArray& content = "x") const
    {
        const QString path = folder(which) + "/" + rest;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QTemporaryDir tmp;
    QString root, savedCwd;
    QByteArray savedXdg, savedHome;
    bool hadXdg = false;
};

struct LookupCase {
    const char* name;
    std::vector<const char*> holders; // folders that hold the file
    const char* expected; // "work", "user", "installed" or "unchanged"
};

class DataLookupOrder : public DataPathsTest, public ::testing::WithParamInterface<LookupCase> { };

TEST_P(DataLookupOrder, FirstFolderThatHoldsTheFileWins)
{
    const LookupCase& c = GetParam();
    for (const char* holder : c.holders)
        put(holder, "xml/config.xml");
    const QString name = "Data/xml/config.xml";
    const QString found = findDataFile(name);
    const QString expected = QString(c.expected) == "work" ? name
        : QString(c.expected) == "unchanged"               ? name
                                                           : folder(c.expected) + "/xml/config.xml";
    EXPECT_EQ(found.toStdString(), expected.toStdString());
    EXPECT_EQ(findDataFile(name.toStdString()), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Folders, DataLookupOrder,
                         ::testing::Values(LookupCase{"all three", {"work", "user", "installed"}, "work"},
                                           LookupCase{"working directory only", {"work"}, "work"},
                                           LookupCase{"user and installed", {"user", "installed"}, "user"},
                                           LookupCase{"working directory and installed", {"work", "installed"}, "work"},
                                           LookupCase{"installed only", {"installed"}, "installed"},
                                           LookupCase{"nowhere", {}, "unchanged"}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });

TEST_F(DataPathsTest, LooksUpEachFileOnItsOwn)
{
    // A user who edited only the world file still gets the installed pictures.
    put("user", "xml/config.xml");
    put("installed", "xml/config.xml");
    put("installed", "Textures/earth.jpg");
    EXPECT_EQ(findDataFile(QString("Data/xml/config.xml")), folder("user") + "/xml/config.xml");
    EXPECT_EQ(findDataFile(QString("Data/Textures/earth.jpg")), folder("installed") + "/Textures/earth.jpg");
}

TEST_F(DataPathsTest, NamesOutsideTheDataTreeAndFoldersStayAsGiven)
{
    put("installed", "xml/config.xml");
    put("installed", "Textures/sub/x.jpg");
    for (const char* name : {"xml/config.xml", "/etc/passwd", "./Data/xml/config.xml", "data/xml/config.xml", ""})
        EXPECT_EQ(findDataFile(QString(name)), QString(name)) << name;
    // A folder of that name is not a file to read.
    EXPECT_EQ(findDataFile(QString("Data/Textures/sub")), QString("Data/Textures/sub"));
}

TEST_F(DataPathsTest, WithoutXdgDataHomeTheUserFolderIsUnderHome)
{
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", (root + "/home").toLocal8Bit());
    const QString user = root + "/home/.local/share/velmora";
    EXPECT_EQ(dataSearchFolders(), (QStringList{"Data", user, folder("installed")}));
    ASSERT_TRUE(QDir().mkpath(user + "/xml"));
    QFile f(user + "/xml/player.xml");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(findDataFile(QString("Data/xml/player.xml")), user + "/xml/player.xml");
}

TEST_F(DataPathsTest, CachesGoToTheWorkingTreeOrElseTheUserFolderNeverTheInstallation)
{
    put("installed", "cubemaps/Earthcube00.jpg");
    const QString name = "Data/cubemaps/Earthcube00.jpg";
    // No Data/ in the working directory: the user's folder, even though the
    // installation holds a file of that name.
    EXPECT_EQ(writableDataFile(name), folder("user") + "/cubemaps/Earthcube00.jpg");
    EXPECT_EQ(writableDataFile(name.toStdString()), (folder("user") + "/cubemaps/Earthcube00.jpg").toStdString());
    // A Data/ folder of the user's own that holds no worlds (the home folder,
    // when started from the desktop) is left alone.
    ASSERT_TRUE(QDir().mkpath(folder("work") + "/cubemaps"));
    EXPECT_EQ(writableDataFile(name), folder("user") + "/cubemaps/Earthcube00.jpg");
    // A working tree with its own worlds keeps its caches beside them.
    ASSERT_TRUE(QDir().mkpath(folder("work") + "/xml"));
    EXPECT_EQ(writableDataFile(name), name);
    // Other names are written where they are named (frame captures: the working directory).
    EXPECT_EQ(writableDataFile(QString("frame001.jpg")), QString("frame001.jpg"));
}

// A world named on the command line from a tree of its own elsewhere gets its
// own files first, not the demo world's files of the same names.
TEST_F(DataPathsTest, AWorldFromAnotherFolderReadsItsOwnTreeFirst)
{
    const QString tree = root + "/elsewhere/Data";
    struct TreeCase {
        QString world;
        QString tree;
    };
    for (const TreeCase& c :
         {TreeCase{tree + "/xml/config.xml", tree}, TreeCase{tree + "/a/b/../c/w.xml", tree},
          TreeCase{root + "/elsewhere/config.xml", ""}, TreeCase{"/config.xml", ""},
          TreeCase{"Data/xml/config.xml", folder("work")}, TreeCase{root + "/Database/xml/config.xml", ""}})
        EXPECT_EQ(dataTreeOf(c.world).toStdString(), c.tree.toStdString()) << c.world.toStdString();

    for (const char* holder : {"work", "user", "installed"})
        put(holder, "xml/planets.xml");
    put("installed", "Textures/earth.jpg");
    ASSERT_TRUE(QDir().mkpath(tree + "/xml"));
    QFile own(tree + "/xml/planets.xml");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    setWorldDataTree(dataTreeOf(tree + "/xml/config.xml"));
    EXPECT_EQ(findDataFile(QString("Data/xml/planets.xml")), tree + "/xml/planets.xml");
    EXPECT_EQ(findDataFile(QString("Data/Textures/earth.jpg")), folder("installed") + "/Textures/earth.jpg");
    // The working directory's own tree is not searched twice.
    setWorldDataTree(dataTreeOf("Data/xml/config.xml"));
    EXPECT_EQ(dataSearchFolders().size(), 3);
    EXPECT_EQ(findDataFile(QString("Data/xml/planets.xml")), QString("Data/xml/planets.xml"));
}

TEST_F(DataPathsTest, TheXmlReaderFindsAWorldInTheUserFolder)
{
    put("user", "xml/config.xml", "<PARAMS><FONT FILENAME=\"Data/font.bmp\"/></PARAMS>");
    XmlFile xml;
    ASSERT_TRUE(xml.openXml("Data/xml/config.xml"));
    EXPECT_EQ(xml.findNode("PARAMS:FONT").toElement().attribute("FILENAME"), QString("Data/font.bmp"));
}

TEST_F(DataPathsTest, ThePictureReaderFindsAnInstalledPicture)
{
    ASSERT_TRUE(QDir().mkpath(folder("installed") + "/Textures"));
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder("installed") + "/Textures/red.bmp"));
    CImage image;
    ASSERT_TRUE(image.load("Data/Textures/red.bmp", false));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    image.release();
}

} // namespace
