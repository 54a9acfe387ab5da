// The bodies' pictures: crater populations and profiles, the cratered height
// pictures, the cloud picture and the ring from its radial profile, and the
// files the builder makes from stellarium-data and xplanet.
#include "support/CImage.h"
#include "tools/databuilder/BodyMaps.h"
#include "tools/databuilder/Craters.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Least-squares slope of log N(>R) against log R over the craters between
// `from` and `to`.
double cumulativeSlope(std::vector<Crater> craters, double from, double to)
{
    std::vector<double> radii;
    for (const Crater& c : craters)
        radii.push_back(c.radius);
    std::sort(radii.begin(), radii.end(), std::greater<>());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (double r = from; r < to; r *= 1.25) {
        const auto count = std::upper_bound(radii.begin(), radii.end(), r, std::greater<>()) - radii.begin();
        const double x = std::log(r), y = std::log(double(count));
        sx += x, sy += y, sxx += x * x, sxy += x * y, ++n;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

TEST(CraterPopulation, SizeFrequencySlopeFollowsThePowerLaw)
{
    for (const double slope : {1.5, 2.0, 2.5}) {
        const CraterPopulation population{7u, 40000, 1000.0, 1.0e6, slope};
        const std::vector<Crater> craters = makeCraters(population);
        ASSERT_EQ(craters.size(), 40000u);
        // Many small, few large: the fit stays where there are enough craters.
        EXPECT_NEAR(cumulativeSlope(craters, 1000.0, 20000.0), -slope, 0.1) << "slope " << slope;
        for (const Crater& c : craters) {
            ASSERT_GE(c.radius, population.minRadius);
            ASSERT_LE(c.radius, population.maxRadius);
        }
    }
}

TEST(CraterPopulation, SameSeedSameCratersSpreadOverTheSphere)
{
    const CraterPopulation population{42u, 20000, 500.0, 50000.0, 2.0};
    const std::vector<Crater> a = makeCraters(population), b = makeCraters(population);
    ASSERT_EQ(a.size(), b.size());
    int nearEquator = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].longitude, b[i].longitude);
        ASSERT_EQ(a[i].latitude, b[i].latitude);
        ASSERT_EQ(a[i].radius, b[i].radius);
        nearEquator += std::fabs(a[i].latitude) < 30.0;
    }
    // Uniform over the sphere: half the area lies within 30 degrees of the equator.
    EXPECT_NEAR(nearEquator / double(a.size()), 0.5, 0.02);
    CraterPopulation other = population;
    other.seed = 43u;
    EXPECT_NE(makeCraters(other)[0].longitude, a[0].longitude);
}

TEST(CraterPopulation, UnusableParametersGiveNoCraters)
{
    const CraterPopulation cases[] = {
        {1u, 0, 1000.0, 2000.0, 2.0}, // none asked for
        {1u, 10, 0.0, 2000.0, 2.0}, // no smallest size
        {1u, 10, 3000.0, 2000.0, 2.0}, // largest below smallest
        {1u, 10, 1000.0, 2000.0, 0.0}, // no slope
    };
    for (const CraterPopulation& p : cases)
        EXPECT_TRUE(makeCraters(p).empty());
}

TEST(CraterProfile, BowlRimEjectaAndWear)
{
    for (const double radius : {2000.0, 20000.0, 200000.0}) {
        const double centre = craterProfile(0.0, radius, 0.0);
        const double rim = craterProfile(radius, radius, 0.0);
        EXPECT_LT(centre, 0.0) << radius;
        EXPECT_GT(rim, 0.0) << radius;
        // The rim crest is the highest point, inside and out.
        for (double d = 0.0; d < 4.0 * radius; d += radius / 16.0)
            EXPECT_LE(craterProfile(d, radius, 0.0), rim + 1e-9) << radius << " at " << d;
        // Ejecta thin outwards and end at four radii.
        EXPECT_GT(craterProfile(1.5 * radius, radius, 0.0), craterProfile(2.5 * radius, radius, 0.0));
        EXPECT_EQ(craterProfile(4.0 * radius, radius, 0.0), 0.0);
        EXPECT_EQ(craterProfile(9.0 * radius, radius, 0.0), 0.0);
        // Worn: shallower bowl, lower rim.
        EXPECT_GT(craterProfile(0.0, radius, 0.6), centre);
        EXPECT_LT(craterProfile(radius, radius, 0.6), rim);
    }
    // Small craters are deep for their size, basins shallow.
    EXPECT_GT(-craterProfile(0.0, 2000.0, 0.0) / 2000.0, -craterProfile(0.0, 200000.0, 0.0) / 200000.0);
}

// A flat world with one crater of 100 km.
CraterWorld oneCrater()
{
    CraterWorld world;
    world.bodyRadius = 1.0e6;
    world.reliefHeight = 8000.0;
    world.craters = CraterPopulation{1u, 1, 100000.0, 100000.0, 2.0};
    return world;
}

int greyAt(const Picture& p, double longitude, double latitude)
{
    const int column = static_cast<int>(std::lround((longitude + 180.0) / 360.0 * p.width)) % p.width;
    const int rowFromBottom =
        std::min(static_cast<int>(std::lround((latitude + 90.0) / 180.0 * p.height)), p.height - 1);
    return p.at(column, p.height - 1 - rowFromBottom)[0];
}

TEST(CraterHeightPicture, CraterLandsWhereTheEngineSamples)
{
    const CraterWorld world = oneCrater();
    const Crater crater = makeCraters(world.craters).front();
    const Picture picture = makeCraterHeightPicture(world, 512, 256);
    ASSERT_EQ(picture.width, 512);
    ASSERT_EQ(picture.height, 256);
    ASSERT_EQ(picture.channels, 1);
    const double degreesPerRadius = crater.radius / world.bodyRadius / 0.017453292519943295;
    const int centre = greyAt(picture, crater.longitude, crater.latitude);
    const int far =
        greyAt(picture, crater.longitude + 180.0 > 180.0 ? crater.longitude - 180.0 : crater.longitude + 180.0,
               -crater.latitude);
    EXPECT_EQ(far, 128); // no relief, no other crater
    EXPECT_LT(centre, 128 - 10);
    // Along the meridian (no stretching): the rim stands above the plain.
    const int rim = greyAt(picture, crater.longitude,
                           crater.latitude + (crater.latitude > 0 ? -degreesPerRadius : degreesPerRadius));
    EXPECT_GT(rim, 128);
    // Same world, same bytes.
    EXPECT_EQ(makeCraterHeightPicture(world, 512, 256).pixels, picture.pixels);
}

TEST(CraterHeightPicture, WideCraterAnywhereIsDugOnce)
{
    // One crater so wide that its reach spans the date line or a pole for
    // many seeds: its flat floor is the deepest point, never deeper (a column
    // visited twice would dig it twice), and it is always reached.
    CraterWorld world;
    world.bodyRadius = 1.0e6;
    world.reliefHeight = 1.0e5;
    const double floor = craterProfile(0.0, 300000.0, 0.0);
    const int floorGrey = static_cast<int>(std::round(128.0 * (1.0 + floor / world.reliefHeight)));
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        world.craters = CraterPopulation{seed, 1, 300000.0, 300000.0, 2.0};
        const Picture picture = makeCraterHeightPicture(world, 256, 128);
        int darkest = 255;
        for (std::uint8_t g : picture.pixels)
            darkest = std::min<int>(darkest, g);
        EXPECT_EQ(darkest, floorGrey) << "seed " << seed << " at latitude " << makeCraters(world.craters)[0].latitude;
    }
}

TEST(CraterHeightPicture, DarkColourLowersTheGround)
{
    // Left half dark (a mare), right half bright (highlands).
    Picture colour(64, 32, 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t v = x < 32 ? 40 : 200;
            colour.set(x, y, v, v, v);
        }
    CraterWorld world;
    world.bodyRadius = 1.0e6;
    world.reliefHeight = 4000.0;
    world.colourMap = &colour;
    world.mariaBrightness = 0.4;
    world.mariaDepth = 2000.0;
    const Picture picture = makeCraterHeightPicture(world, 256, 128);
    EXPECT_EQ(greyAt(picture, -90.0, 0.0), 64); // 2000 m down
    EXPECT_EQ(greyAt(picture, 90.0, 0.0), 128);
}

TEST(CloudPicture, AlphaFromBrightnessWithoutSeam)
{
    // Clear on the left, overcast on the right, a middle grey around the date line.
    Picture map(64, 32, 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint8_t v = x < 4 || x >= 60 ? 128 : x < 32 ? 0 : 255;
            map.set(x, y, v, v, v);
        }
    const Picture clouds = makeCloudPicture(map, 256, 128);
    ASSERT_EQ(clouds.width, 256);
    ASSERT_EQ(clouds.height, 128);
    ASSERT_EQ(clouds.channels, 4);
    EXPECT_EQ(clouds.at(64, 64)[3], 0); // clear sky stays clear
    EXPECT_EQ(clouds.at(192, 64)[3], 255); // the deck stays closed
    EXPECT_GT(clouds.at(192, 64)[0], 200); // and white
    // Across the date line the detail continues: neighbours differ no more
    // than neighbours anywhere else in the grey.
    int seam = 0, inside = 0;
    for (int y = 0; y < 128; ++y) {
        seam = std::max(seam, std::abs(clouds.at(0, y)[3] - clouds.at(255, y)[3]));
        inside = std::max(inside, std::abs(clouds.at(5, y)[3] - clouds.at(4, y)[3]));
    }
    EXPECT_LE(seam, inside + 8);
    EXPECT_EQ(makeCloudPicture(map, 256, 128).pixels, clouds.pixels);
}

// The cloud map is the Earth with its clouds. Against the cloudless Earth of
// the same package a cloud is what is brighter than its ground: a bright
// desert stays clear (by brightness alone it was cloud), a white deck over the
// sea is closed, thin cloud lets the ground show through.
TEST(CloudPicture, CloudIsWhatIsBrighterThanTheGroundBeneath)
{
    constexpr int kBand = 16; // four bands of 16 texels, each a quarter of the globe
    const struct Band {
        const char* what;
        std::uint8_t ground, seen;
        int lowestMean, highestMean; // of the band's alpha, 0 … 255
    } bands[] = {
        {"bright desert", 180, 180, 0, 0},
        {"clear sea", 25, 25, 0, 0},
        {"deck over the sea", 25, 247, 255, 255},
        {"thin cloud over the sea", 25, 136, 60, 200},
    };
    Picture ground(4 * kBand, 32, 3), seen(4 * kBand, 32, 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 4 * kBand; ++x) {
            const Band& b = bands[x / kBand];
            ground.set(x, y, b.ground, b.ground, b.ground);
            seen.set(x, y, b.seen, b.seen, b.seen);
        }
    const Picture clouds = makeCloudPicture(seen, 256, 128, &ground);
    const Picture byBrightness = makeCloudPicture(seen, 256, 128);
    auto meanAlpha = [](const Picture& p, int band) {
        // The band's middle half, away from the blends into its neighbours.
        double sum = 0.0;
        int n = 0;
        for (int y = 32; y < 96; ++y)
            for (int x = band * 64 + 16; x < band * 64 + 48; ++x, ++n)
                sum += p.at(x, y)[3];
        return sum / n;
    };
    for (int band = 0; band < 4; ++band) {
        const Band& b = bands[band];
        EXPECT_GE(meanAlpha(clouds, band), b.lowestMean) << b.what;
        EXPECT_LE(meanAlpha(clouds, band), b.highestMean) << b.what;
    }
    EXPECT_GT(meanAlpha(byBrightness, 0), 128) << "by brightness alone the desert was cloud";
    EXPECT_EQ(makeCloudPicture(seen, 256, 128, &ground).pixels, clouds.pixels);
}

TEST(RingProfile, InnerEdgeAtTheBottomOuterAtTheTop)
{
    Picture profile(4, 2, 3);
    std::vector<std::uint8_t> alpha(8, 0);
    for (int x = 0; x < 4; ++x) {
        profile.set(x, 0, std::uint8_t(10 + 60 * x), 50, 60);
        alpha[x] = std::uint8_t(20 + 70 * x);
    }
    const RingPixels ring = ringFromProfile(profile, alpha, 8, 64);
    ASSERT_EQ(ring.width, 8);
    ASSERT_EQ(ring.height, 64);
    // Colours scaled so the brightest (190) becomes 235; alpha as it is.
    EXPECT_EQ(ring.at(3, 63)[0], 12); // inner edge: the profile's left end
    EXPECT_EQ(ring.at(3, 63)[3], 20);
    EXPECT_EQ(ring.at(5, 0)[0], 235); // outer edge: its right end
    EXPECT_EQ(ring.at(5, 0)[3], 230);
    EXPECT_EQ(ring.at(0, 30)[1], 62);
    // Along the angle every column is the same.
    for (int y = 0; y < 64; ++y)
        for (int x = 1; x < 8; ++x)
            ASSERT_EQ(ring.at(x, y)[3], ring.at(0, y)[3]);
    EXPECT_EQ(ringFromProfile(Picture(), {}).width, 0);
}

TEST(BodyMapsPlanetList, WorldNamesTheBuiltFiles)
{
    const fs::path data = fs::path(VELMORA_SOURCE_DIR) / "Data/xml";
    QFile planets(QString::fromStdString((data / "planets.xml").string()));
    QDomDocument world;
    ASSERT_TRUE(planets.open(QIODevice::ReadOnly) && world.setContent(&planets));
    const auto attribute = [&](const char* tag, const char* name, const char* key) {
        const QDomNodeList nodes = world.elementsByTagName(tag);
        for (int i = 0; i < nodes.count(); ++i)
            if (nodes.at(i).toElement().attribute("NAME") == name)
                return nodes.at(i).toElement().attribute(key).toStdString();
        return std::string("(no ") + tag + " " + name + ")";
    };
    const auto data_ = [](const char* file) { return std::string("Data/") + file; };
    EXPECT_EQ(attribute("CLOUDS", "Earth clouds", "TEXTURE"), data_(cloudPictureFile()));
    EXPECT_EQ(attribute("PLANET", "Moon", "TEXTURE"), data_(moonColourMapFile()));
    EXPECT_EQ(attribute("PLANET", "Mars", "TEXTURE"), data_(marsColourMapFile()));
    EXPECT_EQ(attribute("PLANET", "Mars", "HEIGHTFIELD"), data_(marsHeightPictureFile()));
    EXPECT_EQ(attribute("PLANET", "Moon", "HEIGHTFIELD"), data_(moonHeightPictureFile()));
    // The crater pictures put 0 m at grey 128 and reach black in the deepest
    // craters: read as an incomplete picture, black would be a hole filled
    // with sea floor, and every height would be off by half the relief.
    for (const char* body : {"Moon", "Mars"})
        EXPECT_EQ(attribute("PLANET", body, "HFISCOMPLETE"), "true") << body;
    EXPECT_EQ(attribute("PLANET", "Saturn", "TEXTURE"), data_(gasGiantColourMapFile()));

    QFile config(QString::fromStdString((data / "config.xml").string()));
    QDomDocument params;
    ASSERT_TRUE(config.open(QIODevice::ReadOnly) && params.setContent(&config));
    EXPECT_EQ(params.documentElement().firstChildElement("STARS").attribute("CATALOGUE").toStdString(),
              data_(starCatalogueFile()));
}

TEST(BodyMapsSources, MissingPackagesWriteNothingAndSayWhere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OutputFiles out(dir.path().toStdString());
    BodyMapSources nowhere;
    nowhere.textures = "/nonexistent/textures";
    nowhere.starCatalogue = "/nonexistent/BSC";
    std::string report;
    EXPECT_TRUE(buildBodyMaps(out, nowhere, "/nonexistent/planets.xml", &report));
    EXPECT_EQ(out.written, 0);
    for (const char* expected :
         {"/nonexistent/textures/earth-clouds.png (stellarium-data)",
          "/nonexistent/textures/moon_4k.jpg (stellarium-data)", "/nonexistent/textures/mars.png (stellarium-data)",
          "/nonexistent/textures/saturn.png (stellarium-data)", "/nonexistent/BSC (xplanet)"})
        EXPECT_NE(report.find(expected), std::string::npos) << expected << " in\n" << report;
}

// Mean grey of a few degrees around a point of a global height picture as the
// engine holds it (bottom row first, first byte of each pixel).
double meanGrey(const CImage& image, double longitude, double latitude)
{
    const int bytes = static_cast<int>(image.bitsPerPixel / 8);
    double sum = 0;
    int n = 0;
    for (double dl = -3; dl <= 3; dl += 0.5)
        for (double db = -3; db <= 3; db += 0.5) {
            const int c = static_cast<int>((longitude + dl + 180.0) / 360.0 * image.width);
            const int r = static_cast<int>((latitude + db + 90.0) / 180.0 * image.height);
            sum += image.pixels[(std::size_t(r) * image.width + c) * bytes];
            ++n;
        }
    return sum / n;
}

// The builder on the installed packages, twice into two folders (one test:
// building takes a while, and every test runs in its own process).
TEST(InstalledBodyMaps, RepeatableReadableAndShaped)
{
    const BodyMapSources sources = BodyMapSources::installed();
    if (!fs::is_regular_file(sources.moonMap()) || !fs::is_regular_file(sources.starCatalogue))
        GTEST_SKIP() << "stellarium-data or xplanet is not installed";
    const fs::path planets = fs::path(VELMORA_SOURCE_DIR) / "Data/xml/planets.xml";
    QTemporaryDir dirs[2];
    for (QTemporaryDir& dir : dirs) {
        ASSERT_TRUE(dir.isValid());
        OutputFiles out(dir.path().toStdString());
        std::string report;
        ASSERT_TRUE(buildBodyMaps(out, sources, planets, &report)) << report;
        EXPECT_EQ(report, "");
    }
    const auto file = [&](int run, const char* name) { return fs::path(dirs[run].path().toStdString()) / name; };

    // Byte-identical on the next run.
    for (const char* name : {cloudPictureFile(), moonColourMapFile(), moonHeightPictureFile(), marsColourMapFile(),
                             marsHeightPictureFile(), gasGiantColourMapFile(), starCatalogueFile()}) {
        const Bytes first = readFileBytes(file(0, name));
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_TRUE(first == readFileBytes(file(1, name))) << name;
    }

    // The engine's reader takes every picture at its size (BMP arrives as RGBA).
    struct Case {
        const char* name;
        int width, height, bits;
    };
    const Case cases[] = {
        {cloudPictureFile(), kCloudWidth, kCloudHeight, 32},
        {moonColourMapFile(), 4096, 2048, 24},
        {moonHeightPictureFile(), kMoonHeightWidth, kMoonHeightHeight, 32},
        {marsColourMapFile(), 512, 256, 32},
        {marsHeightPictureFile(), kMarsHeightWidth, kMarsHeightHeight, 32},
        {gasGiantColourMapFile(), 512, 256, 32},
    };
    for (const Case& c : cases) {
        CImage image;
        image.clear();
        ASSERT_TRUE(image.load(file(0, c.name).string(), false)) << c.name;
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
        EXPECT_EQ(int(image.bitsPerPixel), c.bits) << c.name;
        image.release();
    }

    // The Moon's dark maria lie lower than the bright southern highlands.
    CImage moon;
    moon.clear();
    ASSERT_TRUE(moon.load(file(0, moonHeightPictureFile()).string(), false));
    const double highlands = meanGrey(moon, 10.0, -45.0);
    EXPECT_LT(meanGrey(moon, -16.0, 33.0) + 10, highlands) << "Mare Imbrium";
    EXPECT_LT(meanGrey(moon, 31.0, 8.0) + 10, highlands) << "Mare Tranquillitatis";
    moon.release();
}

} // namespace
