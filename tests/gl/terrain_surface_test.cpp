// Surface set-up of a planet: height samples from pictures (complete or with
// holes) or from the procedural field, the six roots, and the cube images with
// their cache files.
#include "planet_scene.h"

#include "common/MessageCapture.h"
#include "support/CImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const char* kPlanet = R"(<PLANET NAME="%1" TYPE="MOON" RADIUS="6378000" HEIGHT="1000" %2/>)";

// Planets built here keep their cube images in memory: without a current
// context nothing is uploaded. The first planet of the process still needs a
// context for the shared textures and caustics.
struct SurfaceSetup : ::testing::Test {
    OffscreenGL gl{16, 16};
    QTemporaryDir dir;
    std::vector<std::string> names;
    // Keeps the shared textures alive, made while a context is current.
    std::unique_ptr<NyPlanet> warmUp;

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        ASSERT_TRUE(dir.isValid());
        gl.makeCurrent();
        warmUp = std::make_unique<NyPlanet>();
        QOpenGLContext::currentContext()->doneCurrent();
    }

    void TearDown() override
    {
        gl.makeCurrent();
        warmUp.reset();
        for (const std::string& n : names)
            for (int f = 0; f < 6; ++f)
                QFile::remove(QString::fromStdString(cachePath(n, f)));
    }

    static std::string cachePath(const std::string& name, int face)
    {
        char path[256];
        std::snprintf(path, sizeof path, "Data/cubemaps/%scube%02d.jpg", name.c_str(), face);
        return path;
    }


    std::string uniqueName(const char* stem)
    {
        names.push_back(std::string(stem) + std::to_string(getpid()) + "n" + std::to_string(names.size()));
        return names.back();
    }

    std::unique_ptr<NyPlanet> build(const std::string& name, const QString& attributes, const char* xml = kPlanet)
    {
        QDomDocument doc;
        doc.setContent(QString::fromUtf8(xml).arg(QString::fromStdString(name), attributes));
        auto planet = std::make_unique<NyPlanet>();
        planet->readConfig(doc.documentElement());
        return planet;
    }

    QString grey(const char* file, int w, int h, int value, std::initializer_list<std::pair<QPoint, int>> marks = {})
    {
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(QColor(value, value, value));
        for (const auto& [at, v] : marks)
            image.setPixelColor(at, QColor(v, v, v));
        const QString path = dir.filePath(file);
        image.save(path, file[std::strlen(file) - 1] == 'g' ? "JPG" : "BMP", 100);
        return path;
    }
};

TEST_F(SurfaceSetup, SizesFollowTheHeightSource)
{
    struct Case {
        const char* label;
        int pictureWidth, pictureHeight; // 0: no height picture
        int heightfieldSize, cubeSize, level;
    };
    const Case cases[] = {
        {"procedural", 0, 0, 256, 256, 3 + 23 - 8},
        {"2048 x 1024", 2048, 1024, 1024, 1024, 3 + 23 - 10},
        {"3000 x 3000", 3000, 3000, 2048, 1024, 3 + 23 - 11},
    };
    for (const Case& c : cases) {
        QString attributes;
        if (c.pictureWidth)
            attributes = QString(R"(HEIGHTFIELD="%1")").arg(grey("height.jpg", c.pictureWidth, c.pictureHeight, 100));
        auto planet = build(uniqueName("SurfaceSize"), attributes);
        EXPECT_EQ(planet->faceResolution, 1 << 23) << c.label;
        EXPECT_EQ(planet->heightfieldSize, c.heightfieldSize) << c.label;
        EXPECT_EQ(planet->heightfieldLevel, c.level) << c.label;
        EXPECT_EQ(planet->heightfieldWidth, c.pictureWidth ? c.pictureWidth : 256) << c.label;
        EXPECT_EQ(planet->heightfieldHeight, c.pictureHeight ? c.pictureHeight : 256) << c.label;
        for (int f = 0; f < 6; ++f) {
            ASSERT_TRUE(planet->cubeImages[f]) << c.label;
            EXPECT_EQ(planet->cubeImages[f]->width, c.cubeSize) << c.label;
            EXPECT_EQ(planet->cubeImages[f]->height, c.cubeSize) << c.label;
            ASSERT_TRUE(planet->faceRoots[f]) << c.label;
            EXPECT_EQ(planet->faceRoots[f]->level, 23) << c.label;
            EXPECT_TRUE(planet->faceRoots[f]->ready) << c.label;
        }
        // The stored axes are the unit axes of the face table.
        EXPECT_EQ(planet->faceAxis1[1], Vector3i(0, 0, -1)) << c.label;
        EXPECT_EQ(planet->faceAxis2[4], Vector3i(1, 0, 0)) << c.label;
    }
}

TEST_F(SurfaceSetup, PictureValuesBecomeHeights)
{
    const double relief = 1000.0;
    struct Case {
        const char* label;
        const char* complete;
        int value;
        double height;
    };
    const Case cases[] = {
        {"complete, 0", "true", 0, -relief},
        {"complete, 128", "true", 128, 0.0},
        {"complete, 255", "true", 255, (255.0 / 128.0 - 1.0) * relief},
        {"holes, 128", "false", 128, relief / 2},
        {"holes, 255", "false", 255, 255.0 / 256.0 * relief},
    };
    for (const Case& c : cases) {
        const QString path = grey("height.bmp", 16, 8, c.value);
        auto planet =
            build(uniqueName("SurfaceValue"), QString(R"(HEIGHTFIELD="%1" HFISCOMPLETE="%2")").arg(path, c.complete));
        ASSERT_EQ(planet->heightfieldWidth, 16) << c.label;
        for (int k = 0; k < 16 * 8; ++k)
            ASSERT_FLOAT_EQ(planet->heightfieldSamples[k], static_cast<float>(c.height)) << c.label << " " << k;
    }
}

TEST_F(SurfaceSetup, HolesSinkBelowTheSea)
{
    // A picture taller than wide: the fill field must cover every pixel.
    const QString path = grey("holes.bmp", 8, 32, 128, {{QPoint(3, 0), 0}, {QPoint(7, 31), 0}, {QPoint(0, 20), 0}});
    auto planet = build(uniqueName("SurfaceHoles"), QString(R"(HEIGHTFIELD="%1" HFISCOMPLETE="false")").arg(path));
    ASSERT_EQ(planet->heightfieldWidth, 8);
    ASSERT_EQ(planet->heightfieldHeight, 32);
    int holes = 0;
    for (int k = 0; k < 8 * 32; ++k) {
        const float h = planet->heightfieldSamples[k];
        ASSERT_TRUE(std::isfinite(h)) << k;
        if (h <= -10.0f) {
            ++holes;
            EXPECT_GE(h, -10.0f - 1000.0f) << k;
        } else {
            EXPECT_FLOAT_EQ(h, 500.0f) << k;
        }
    }
    EXPECT_EQ(holes, 3);
    // Buffer rows count from the bottom: the picture's top-left hole is in
    // the last buffer row.
    EXPECT_LE(planet->heightfieldSamples[31 * 8 + 3], -10.0f);
}

TEST_F(SurfaceSetup, SecondStartLoadsEveryCubeImageFromTheCache)
{
    const std::string name = uniqueName("SurfaceCache");
    {
        MessageCapture cap;
        auto first = build(name, QString());
        for (int f = 0; f < 6; ++f) {
            EXPECT_TRUE(QFile::exists(QString::fromStdString(cachePath(name, f)))) << f;
            EXPECT_TRUE(cap.containsPart("Can't open image " + cachePath(name, f))) << f;
        }
    }
    // Mark every cache file so that a computed picture could not pass for it.
    for (int f = 0; f < 6; ++f) {
        QImage marked(256, 256, QImage::Format_RGB888);
        marked.fill(QColor(250, 10 * f, 5));
        ASSERT_TRUE(marked.save(QString::fromStdString(cachePath(name, f)), "JPG", 100));
    }
    MessageCapture cap;
    auto second = build(name, QString());
    EXPECT_FALSE(cap.containsPart("Can't open image"));
    for (int f = 0; f < 6; ++f) {
        const CImage& image = *second->cubeImages[f];
        ASSERT_EQ(image.width, 256);
        ASSERT_TRUE(image.pixels);
        EXPECT_NEAR(image.pixels[0], 250, 4) << f;
        EXPECT_NEAR(image.pixels[1], 10 * f, 4) << f;
    }
}

// A world in the working directory keeps its cache in its own Data/. A
// picture of the same body name in the user's data folder was made by another
// world (a body of that name with other maps) and is never taken for it.
TEST_F(SurfaceSetup, CacheOfAnotherWorldInTheUserFolderIsNotRead)
{
    const std::string name = uniqueName("SurfaceOtherWorld");
    QTemporaryDir user;
    ASSERT_TRUE(user.isValid());
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", user.path().toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(user.path() + "/velmora/cubemaps"));
    for (int f = 0; f < 6; ++f) {
        QImage other(256, 256, QImage::Format_RGB888);
        other.fill(QColor(250, 10, 5));
        const QString file = QString::fromStdString(cachePath(name, f)).section('/', -1);
        ASSERT_TRUE(other.save(user.path() + "/velmora/cubemaps/" + file, "JPG", 100));
    }
    MessageCapture cap;
    auto planet = build(name, QString());
    if (hadXdg)
        qputenv("XDG_DATA_HOME", savedXdg);
    else
        qunsetenv("XDG_DATA_HOME");
    for (int f = 0; f < 6; ++f) {
        EXPECT_TRUE(cap.containsPart("Can't open image " + cachePath(name, f))) << f;
        const CImage& image = *planet->cubeImages[f];
        ASSERT_TRUE(image.pixels);
        EXPECT_FALSE(image.pixels[0] > 240 && image.pixels[1] < 20)
            << "face " << f << " took the other world's picture";
        EXPECT_TRUE(QFile::exists(QString::fromStdString(cachePath(name, f)))) << "its own cache is written, " << f;
    }
}

// A cache picture that is not what would be computed now (another size, a file
// cut short) is computed again and the file rewritten.
TEST_F(SurfaceSetup, DamagedCachePicturesAreComputedAgain)
{
    const std::string name = uniqueName("SurfaceDamaged");
    build(name, QString());
    const QByteArray whole = [&] {
        QFile f(QString::fromStdString(cachePath(name, 1)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(whole.isEmpty());

    QImage small(32, 16, QImage::Format_RGB888);
    small.fill(QColor(250, 0, 5));
    ASSERT_TRUE(small.save(QString::fromStdString(cachePath(name, 0)), "JPG", 100));
    {
        QFile cut(QString::fromStdString(cachePath(name, 1)));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(whole.left(whole.size() / 2));
    }
    MessageCapture cap;
    auto again = build(name, QString());
    EXPECT_TRUE(
        cap.containsPart(cachePath(name, 0) + ": cached cube picture is 32 x 16, expected 256 x 256; computed again"));
    EXPECT_TRUE(cap.containsPart(cachePath(name, 1) + ": JPEG file cut short"));
    for (int f : {0, 1}) {
        const CImage& image = *again->cubeImages[f];
        EXPECT_EQ(image.width, 256) << f;
        EXPECT_EQ(image.height, 256) << f;
        EXPECT_NE(image.pixels[0], 250) << f;
    }
    EXPECT_EQ(QFile(QString::fromStdString(cachePath(name, 1))).size(), whole.size()) << "rewritten whole";
}

// The cache file name comes from the body's name made safe: it never leaves the
// cache folder, stays short, and names that had to change get a hash.
TEST_F(SurfaceSetup, CacheNamesAreMadeSafeAndShort)
{
    struct Case {
        const char* name;
        const char* expected; // prefix; "#" marks a hash suffix after it
        bool hashed;
    } cases[] = {
        {"Earth", "Data/cubemaps/Earthcube03.jpg", false},
        {"Earth clouds", "Data/cubemaps/Earth cloudscube03.jpg", false},
        {"../../../X/Mars", "Data/cubemaps/_________X_Mars-", true},
        {"/etc/passwd", "Data/cubemaps/_etc_passwd-", true},
        {"", "Data/cubemaps/-", true},
    };
    for (const Case& c : cases) {
        NyPlanet planet;
        planet.name = c.name;
        const std::string path = planet.cubeCachePath(3);
        EXPECT_EQ(path.rfind(c.expected, 0), 0u) << c.name << " -> " << path;
        EXPECT_EQ(path.find('/', 14), std::string::npos) << path;
        if (c.hashed)
            EXPECT_EQ(path.size(), std::strlen(c.expected) + 8 + std::strlen("cube03.jpg")) << path;
    }
    NyPlanet a, b;
    a.name = std::string(600, 'A');
    b.name = std::string(599, 'A') + "B";
    EXPECT_LT(a.cubeCachePath(0).size(), 100u);
    EXPECT_NE(a.cubeCachePath(0), b.cubeCachePath(0));
}

TEST_F(SurfaceSetup, SeaSharesAndCloudsComputeWithAlpha)
{
    const std::string name = uniqueName("SurfaceLayers");
    const QString cloudName = QString::fromStdString(name) + "clouds";
    const char* xml = R"(<PLANET NAME="%1" TYPE="EARTH" RADIUS="6378000" HEIGHT="8000" %2>
      <WATER/><CLOUDS TYPE="CLOUDS" NAME="%1clouds" RADIUS="6384000" HEIGHT="0"/></PLANET>)";
    auto planet = build(name, QString(), xml);
    ASSERT_TRUE(planet->waterLayer);
    ASSERT_TRUE(planet->cloudLayer);
    const NyPlanet& sea = *planet->waterLayer;
    EXPECT_EQ(sea.heightfieldSamples.get(), planet->heightfieldSamples.get());
    EXPECT_EQ(sea.heightfieldSize, planet->heightfieldSize);
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(sea.cubeImages[f], planet->cubeImages[f]) << f;
        ASSERT_TRUE(sea.faceRoots[f]) << f;
        // The sea surface lies at sea level whatever the ground below.
        for (const Vector3d& p : sea.faceRoots[f]->positions)
            EXPECT_NEAR(p.length(), planet->radius, 1e-3) << f;
        EXPECT_EQ(planet->cloudLayer->cubeImages[f]->format, static_cast<GLenum>(GL_RGBA)) << f;
        EXPECT_FALSE(QFile::exists(QString("Data/cubemaps/%1cube%2.jpg").arg(cloudName).arg(f, 2, 10, QChar('0'))))
            << "cloud pictures are never cached";
    }
}

} // namespace
