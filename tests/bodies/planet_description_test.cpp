// A planet from its XML element: defaults, shape, every key and child, the
// layers it owns and the shared textures it leaves behind.
#include "bodies/BodyTestWorld.h"
#include "bodies/PlanetXml.h"
#include "common/MessageCapture.h"
#include "support/CImage.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>

namespace {

// Parses the text into a local element and lets readConfig fill a fresh planet. The planet comes
// back in a unique_ptr, so it is destroyed when the caller's pointer goes out of scope, and that
// destruction moves the planet and LOD object counts that later tests check.
std::unique_ptr<NyPlanet> planetFrom(const std::string& xml)
{
    XmlElement e(xml);
    auto planet = std::make_unique<NyPlanet>();
    planet->readConfig(e.element);
    return planet;
}

// Writes a solid-coloured BMP, making the parent directories first. ASSERT_TRUE in a void helper
// only returns from this helper, so a failed save still lets the calling test run on and fail
// later, on the missing picture.
void writePicture(const std::string& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(qRgb(200, 100, 50));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
}

} // namespace

// A planet made without any description already has a random radius and a noise table. Each
// pointer member starts null and each flag starts false.
TEST(PlanetDescription, ConstructionDefaults)
{
    NyPlanet p;
    EXPECT_EQ(p.type, NyPlanet::Moon);
    EXPECT_EQ(p.yearDuration, 365.0);
    EXPECT_EQ(p.dayDuration, 24.0);
    EXPECT_EQ(p.centerName, "none");
    EXPECT_EQ(p.boundingRadius, 0.0);
    EXPECT_EQ(p.settlementSpacing, 0);
    EXPECT_EQ(p.causticFrame, 0);
    EXPECT_FALSE(p.hasWater || p.hasAtmosphere || p.hasClouds || p.nearPass);
    EXPECT_EQ(p.colourImage, nullptr);
    EXPECT_EQ(p.waterLayer, nullptr);
    EXPECT_EQ(p.cloudLayer, nullptr);
    // Whole thousands of kilometres, 1 000 … 100 000 km.
    EXPECT_GE(p.radius, 1e6);
    EXPECT_LE(p.radius, 1e8);
    EXPECT_EQ(std::fmod(p.radius, 1e6), 0.0);

    // A noise built separately in three dimensions with seed 1234 must give the same permutation
    // table. That ties the constructor's table to that seed, and that seed fixes the later random
    // draws in NameOnlyGetsRandomDefaultsInFixedOrder.
    ValueNoise seeded;
    seeded.initNoise(3, 1234);
    EXPECT_EQ(p.noise.permutation, seeded.permutation);
    EXPECT_EQ(p.noise.dimensions, 3);
}

// The face resolution is the power of two at or below a quarter of the circumference. For radius
// 12 that is 12 × 2π / 4 ≈ 18.8, so 16. For 0.5 it is ≈ 0.79, which floors at 1. For the Earth
// case, 6 370 000 × 2π / 4 ≈ 10 005 752 gives 2^23. The gas giant is capped at 2^26. The bounding
// radius always leaves room for twice the relief height.
TEST(PlanetDescription, ShapeFromRadiusAndRelief)
{
    struct Case {
        int kind;
        double radius, height;
        int faceResolution, reliefLevel;
    } cases[] = {
        {NyPlanet::Earth, 6370000.0, 8000.0, 1 << 23, 16},
        {NyPlanet::Moon, 0.5, 0.0005, 1, 3}, // below one cell per face quarter
        {NyPlanet::Moon, 12.0, 1.0, 16, 4}, // 18.8 cells round down to 16
        {NyPlanet::Gas, 1e12, 2000.0, 1 << 26, 14}, // the largest face the grid allows
        {NyPlanet::Mars, 3389500.0, 12000.0, 1 << 22, 17},
    };
    for (const Case& c : cases) {
        NyPlanet p;
        p.setShape(c.kind, c.radius, c.height, 23.5);
        EXPECT_EQ(p.type, c.kind);
        EXPECT_EQ(p.faceResolution, c.faceResolution) << c.radius;
        EXPECT_EQ(p.reliefLevel, c.reliefLevel) << c.height;
        // The radius plus twice the relief, so relief above and below the radius both fit inside
        // the bound.
        EXPECT_DOUBLE_EQ(p.boundingRadius, c.radius + 2 * c.height);
        EXPECT_DOUBLE_EQ(p.cellSize, c.radius * 6.2831853071796 / (4.0 * c.faceResolution));
        EXPECT_DOUBLE_EQ(p.axisAngle, 23.5 * 0.017453292519943334);
        // Only the Earth type gets settlements, spaced 10 apart. Every other type gets 0.
        EXPECT_EQ(p.settlementSpacing, c.kind == NyPlanet::Earth ? 10 : 0);
    }

    // Worked numbers: 6 370 000 × 2π / (4 × 8 388 608) ≈ 1.193 metres per cell. The bounding
    // radius is 6 370 000 + 2 × 8000.
    NyPlanet earth;
    earth.setShape(NyPlanet::Earth, 6370000.0, 8000.0, 0.0);
    EXPECT_NEAR(earth.cellSize, 1.19, 0.005);
    EXPECT_EQ(earth.boundingRadius, 6386000.0);
}

// Every key is read as written. A negative YEAR_DURATION passes unchanged, and the orbit becomes
// an x offset. CENTER only names the centre: the parent stays null after readConfig.
TEST(PlanetDescription, ReadsEveryAttribute)
{
    const auto p = planetFrom(R"(<PLANET NAME="Earth" TYPE="EARTH" RADIUS="6370000" HEIGHT="8000" AXIS_ANGLE="90"
        ORBIT="1.5e11" YEAR_DURATION="-365.25" DAY_DURATION="23.9" CENTER="Sun"/>)");
    EXPECT_EQ(p->name, "Earth");
    EXPECT_EQ(p->type, NyPlanet::Earth);
    EXPECT_EQ(p->faceResolution, 1 << 23);
    EXPECT_EQ(p->reliefLevel, 16);
    EXPECT_EQ(p->boundingRadius, 6386000.0);
    EXPECT_DOUBLE_EQ(p->axisAngle, 90 * 0.017453292519943334);
    EXPECT_EQ(p->orbitRadius, 1.5e11);
    EXPECT_EQ(p->yearDuration, -365.25);
    EXPECT_EQ(p->dayDuration, 23.9);
    EXPECT_EQ(p->centerName, "Sun");
    EXPECT_EQ(p->settlementSpacing, 10);
    EXPECT_EQ(p->position, Vector3d(1.5e11, 0.0, 0.0));
    EXPECT_EQ(p->parent, nullptr);
}

// Type words are matched exactly, so "earth" and unknown words both leave the default Moon. A
// missing HEIGHT becomes a thousandth of the radius, for example 2e6 → 2000 and 0.5 → 0.0005. A
// missing CENTER leaves "none".
TEST(PlanetDescription, TypeWordsAndMissingKeys)
{
    struct Case {
        const char* xml;
        int type;
        double radius, height;
    } cases[] = {
        {R"(<PLANET TYPE="MARS" RADIUS="2000000"/>)", NyPlanet::Mars, 2e6, 2000.0}, // HEIGHT follows RADIUS
        {R"(<PLANET TYPE="SUN" RADIUS="3e6" HEIGHT="0"/>)", NyPlanet::Sun, 3e6, 0.0},
        {R"(<PLANET TYPE="GAS" RADIUS="1e6"/>)", NyPlanet::Gas, 1e6, 1000.0},
        {R"(<PLANET TYPE="CLOUDS" RADIUS="1e6"/>)", NyPlanet::Clouds, 1e6, 1000.0},
        {R"(<PLANET TYPE="earth" RADIUS="1e6"/>)", NyPlanet::Moon, 1e6, 1000.0}, // compared exactly
        {R"(<PLANET TYPE="PLUTO" RADIUS="1e6"/>)", NyPlanet::Moon, 1e6, 1000.0}, // unknown: kept
        {R"(<PLANET RADIUS="0.5"/>)", NyPlanet::Moon, 0.5, 0.0005},
    };
    for (const auto& c : cases) {
        const auto p = planetFrom(c.xml);
        EXPECT_EQ(p->type, c.type) << c.xml;
        EXPECT_EQ(p->radius, c.radius) << c.xml;
        EXPECT_DOUBLE_EQ(p->reliefHeight, c.height) << c.xml;
        EXPECT_EQ(p->centerName, "none");
    }
    // A radius of 0.5 gives 0.5 × 2π / 4 ≈ 0.79 cells per face quarter, still floored at the
    // minimum of one.
    EXPECT_EQ(planetFrom(R"(<PLANET RADIUS="0.5"/>)")->faceResolution, 1);
}

// Values that would give a sphere without size, an inverted relief or NaN
// everywhere are refused with a warning; the default stays.
TEST(PlanetDescription, NonsenseShapeValuesKeepTheDefaults)
{
    // The warning is matched as a prefix only, since the kept radius that follows it is random. A
    // HEIGHT that is not a number is read as 0, which then passes the non-negative check, so the
    // relief becomes 0.
    struct Case {
        const char* xml;
        const char* warning;
        double height; // < 0: the default, a thousandth of the radius kept
    } cases[] = {
        {R"(<PLANET RADIUS="lots" HEIGHT="10"/>)", R"(<PLANET> RADIUS="lots": not a finite number, read as 0)", 10.0},
        {R"(<PLANET RADIUS="nan" HEIGHT="10"/>)", R"(<PLANET> RADIUS="nan": must be greater than 0; keeping )", 10.0},
        {R"(<PLANET RADIUS="-6e6" HEIGHT="10"/>)", R"(<PLANET> RADIUS="-6e6": must be greater than 0; keeping )", 10.0},
        {R"(<PLANET RADIUS="0"/>)", R"(<PLANET> RADIUS="0": must be greater than 0; keeping )", -1.0},
        {R"(<PLANET RADIUS="1e6" HEIGHT="-8000"/>)", R"(<PLANET> HEIGHT="-8000": must not be negative; keeping 1000)",
         1000.0},
        {R"(<PLANET RADIUS="1e6" HEIGHT="nan"/>)", R"(<PLANET> HEIGHT="nan": not a finite number, read as 0)", 0.0},
        {R"(<PLANET RADIUS="1e6" HEIGHT="inf"/>)", R"(<PLANET> HEIGHT="inf": not a finite number, read as 0)", 0.0},
    };
    // A fresh capture is made before each parse, so only that case's warnings are searched.
    for (const auto& c : cases) {
        MessageCapture cap;
        const auto p = planetFrom(c.xml);
        EXPECT_TRUE(cap.containsPart(c.warning)) << c.xml;
        EXPECT_GT(p->radius, 0.0) << c.xml;
        EXPECT_TRUE(std::isfinite(p->boundingRadius)) << c.xml;
        // When the radius itself is refused and no HEIGHT is given, the relief follows the kept
        // random radius, not the refused value.
        EXPECT_DOUBLE_EQ(p->reliefHeight, c.height < 0.0 ? p->radius * 0.001 : c.height) << c.xml;
    }
}

// The random defaults come from the process-wide generator, so the draw order matters. The values
// fit each draw put into the ranges of the next test: 559 % 200 + 100 = 259 (×1e9 metres), 30046 %
// 1000 + 100 = 146, and 14944 % 20 + 10 = 14. With ORBIT given, 559 % 1000 + 100 = 659 and 30046 %
// 20 + 10 = 16.
TEST(PlanetDescription, NameOnlyGetsRandomDefaultsInFixedOrder)
{
    NyPlanet keeper; // keeps the shared textures made, so no draws happen in between
    const auto p = planetFrom(R"(<PLANET NAME="Vulcan"/>)");
    EXPECT_EQ(p->name, "Vulcan");
    EXPECT_GE(p->radius, 1e6);
    EXPECT_LE(p->radius, 1e8);
    EXPECT_EQ(std::fmod(p->radius, 1e6), 0.0);
    EXPECT_DOUBLE_EQ(p->reliefHeight, p->radius / 1000.0);
    // The three draws that follow the noise table's 20 000 after the seed
    // 1234, from an independent emulation of the C library's generator:
    // 559, 30046, 14944.
    EXPECT_EQ(p->orbitRadius, 259e9);
    EXPECT_EQ(p->yearDuration, 146.0);
    EXPECT_EQ(p->dayDuration, 14.0);

    // A key that is present takes no draw: the next default gets it.
    const auto q = planetFrom(R"(<PLANET NAME="Vulcan" ORBIT="5"/>)");
    EXPECT_EQ(q->orbitRadius, 5.0);
    EXPECT_EQ(q->yearDuration, 659.0);
    EXPECT_EQ(q->dayDuration, 16.0);
}

// Three planets in a row keep advancing the generator. Every draw must still land in its range,
// whatever state earlier tests left behind.
TEST(PlanetDescription, NameOnlyDefaultsStayInTheirRanges)
{
    for (int n = 0; n < 3; ++n) {
        const auto p = planetFrom(R"(<PLANET NAME="X"/>)");
        EXPECT_GE(p->orbitRadius, 100e9);
        EXPECT_LE(p->orbitRadius, 299e9);
        EXPECT_GE(p->yearDuration, 100.0);
        EXPECT_LE(p->yearDuration, 1099.0);
        EXPECT_GE(p->dayDuration, 10.0);
        EXPECT_LE(p->dayDuration, 29.0);
        EXPECT_EQ(p->name, "X");
    }
    // Without NAME the name stays the body's own.
    NyPlanet keeper;
    const auto unnamed = planetFrom("<PLANET/>");
    // The expected name is built from liveCount read after parsing, so it counts every LOD object
    // alive at that point, the keeper included.
    EXPECT_EQ(unnamed->name, "unknown" + std::to_string(LODObject::liveCount));
}

// A CLOUDS child becomes a separate planet object owned by its planet and centred on it. Its day
// length is not taken from the element: the planet's 24 hours times ten, negated, gives −240. The
// element's own 5 is overridden.
TEST(PlanetDescription, CloudLayerTurnsAgainstThePlanetTenTimesSlower)
{
    const auto p = planetFrom(R"(<PLANET NAME="Earth" RADIUS="6370000" DAY_DURATION="24">
        <CLOUDS TYPE="CLOUDS" NAME="Earth clouds" RADIUS="6380000" HEIGHT="0" DAY_DURATION="5"/>
      </PLANET>)");
    ASSERT_NE(p->cloudLayer, nullptr);
    EXPECT_TRUE(p->hasClouds);
    const NyPlanet& clouds = *p->cloudLayer;
    EXPECT_EQ(clouds.type, NyPlanet::Clouds);
    EXPECT_EQ(clouds.name, "Earth clouds");
    EXPECT_EQ(clouds.radius, 6380000.0);
    EXPECT_EQ(clouds.dayDuration, -240.0);
    EXPECT_EQ(clouds.parent, p.get());
    EXPECT_EQ(clouds.position, Vector3d(0.0, 0.0, 0.0));
    EXPECT_FALSE(p->hasWater);
}

// Each WATER replaces the sea, and the last COLOR inside it replaces the whole colour. A channel
// left out takes the default 0.5, 0.75, 1.0 rather than the earlier COLOR's value. A trailing
// empty WATER therefore brings back the full default colour.
TEST(PlanetDescription, WaterChildrenMakeOneSeaWithTheLastColour)
{
    struct Case {
        const char* children;
        std::array<float, 3> colour;
    } cases[] = {
        {R"(<WATER><COLOR RED="0.1" GREEN="0.2" BLUE="0.3"/></WATER><WATER><COLOR RED="0.4" GREEN="0.5" BLUE="0.6"/></WATER>)",
         {0.4f, 0.5f, 0.6f}},
        {R"(<WATER><COLOR RED="0.1" GREEN="0.2" BLUE="0.3"/><COLOR GREEN="0.9"/></WATER>)", {0.5f, 0.9f, 1.0f}},
        {R"(<WATER/>)", {0.5f, 0.75f, 1.0f}},
        {R"(<WATER><COLOR RED="0.1" GREEN="0.2" BLUE="0.3"/></WATER><WATER/>)", {0.5f, 0.75f, 1.0f}},
    };
    for (const auto& c : cases) {
        const auto p =
            planetFrom(std::string(R"(<PLANET NAME="Sea" RADIUS="1000000" HEIGHT="2000">)") + c.children + "</PLANET>");
        EXPECT_TRUE(p->hasWater) << c.children;
        EXPECT_EQ(p->waterColour, c.colour) << c.children;
        ASSERT_NE(p->waterLayer, nullptr);
        // The sea copies its planet's shape and fine textures, and it has no sea of its own.
        const NyPlanet& sea = *p->waterLayer;
        EXPECT_EQ(sea.type, NyPlanet::SeaLayer);
        EXPECT_EQ(sea.parent, p.get());
        EXPECT_EQ(sea.parentPlanet(), p.get());
        EXPECT_TRUE(sea.hasWater);
        EXPECT_EQ(sea.waterColour, c.colour);
        EXPECT_EQ(sea.radius, 1e6);
        EXPECT_EQ(sea.reliefHeight, 2000.0);
        EXPECT_EQ(sea.faceResolution, p->faceResolution);
        EXPECT_EQ(sea.fineTextures, p->fineTextures);
        EXPECT_EQ(sea.waterLayer, nullptr);
    }
}

// A SKY adds its range to the bounding radius: 10 000 by default, or ATM_RANGE when given. An
// unknown child such as FOO is ignored.
TEST(PlanetDescription, SkyAddsItsRangeToTheBoundingRadius)
{
    const auto p = planetFrom(R"(<PLANET TYPE="EARTH" RADIUS="6370000" HEIGHT="8000"><SKY/></PLANET>)");
    EXPECT_TRUE(p->hasAtmosphere);
    EXPECT_EQ(p->atmosphereRange, 10000.0f);
    EXPECT_EQ(p->boundingRadius, 6386000.0 + 10000.0);
    EXPECT_EQ(p->dayColour, (std::array<float, 3>{0.5f, 0.8f, 1.0f}));
    EXPECT_EQ(p->duskColour, (std::array<float, 3>{1.0f, 0.3f, 0.0f}));

    const auto q = planetFrom(R"(<PLANET RADIUS="1000" HEIGHT="1"><FOO/><SKY ATM_RANGE="500">
        <COLOR_ME RED="0.25"/><COLOR_DN RED="0.1" GREEN="0.2" BLUE="0.3"/></SKY></PLANET>)");
    // 1000 + 2 × 1 for the relief, plus the 500 range.
    EXPECT_EQ(q->boundingRadius, 1002.0 + 500.0);
    // COLOR_DN fills the day colour and COLOR_ME the dusk colour. In the dusk colour, a channel
    // left out keeps its default, so it reads 0.25, 0.3, 0.0.
    EXPECT_EQ(q->dayColour, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(q->duskColour, (std::array<float, 3>{0.25f, 0.3f, 0.0f}));
}

// Only the exact word "false" marks the height image incomplete. Absent, empty, upper-case or
// other words all read as complete.
TEST(PlanetDescription, HeightImageCompletenessWords)
{
    const struct {
        const char* xml;
        bool complete;
    } cases[] = {
        {"<PLANET/>", true},
        {R"(<PLANET HFISCOMPLETE="true"/>)", true},
        {R"(<PLANET HFISCOMPLETE="false"/>)", false},
        {R"(<PLANET HFISCOMPLETE="FALSE"/>)", true},
        {R"(<PLANET HFISCOMPLETE="no"/>)", true},
        {R"(<PLANET HFISCOMPLETE=""/>)", true},
    };
    for (const auto& c : cases) {
        XmlElement e(c.xml);
        EXPECT_EQ(NyPlanet::readHeightfieldComplete(e.element), c.complete) << c.xml;
    }
}

// Without a showLoading callback the text goes to the warnings. With one, the callback receives it
// and nothing is warned.
TEST(PlanetDescription, ShowsTheLoadingMessage)
{
    // Without a loading screen the text is only warned.
    {
        MessageCapture cap;
        const auto p = planetFrom(R"(<PLANET NAME="Moon of many names" RADIUS="1000"/>)");
        EXPECT_TRUE(cap.contains("Please wait! Initializing planet: Moon of many names ..."));
    }
    // With one, the screen gets the text instead (it warns by itself), and the
    // cloud layer built inside the planet shows its own screen first.
    struct Shown {
        std::string text;
        bool picture;
    };
    std::vector<Shown> shown;
    MessageCapture cap;
    NyPlanet planet;
    planet.showLoading = [&](const std::string& text, const CImage* picture) {
        shown.push_back({text, picture != nullptr});
    };
    XmlElement e(R"(<PLANET NAME="Home" RADIUS="1e6"><CLOUDS TYPE="CLOUDS" NAME="Veil" RADIUS="1.1e6"/></PLANET>)");
    planet.readConfig(e.element);
    // There are two entries, so the callback set on the planet also receives the cloud layer's
    // text. That text comes first because the layer is read before the planet shows its own.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Please wait! Initializing planet: Veil ...");
    EXPECT_EQ(shown[1].text, "Please wait! Initializing planet: Home ...");
    EXPECT_FALSE(shown[1].picture) << "no TEXTURE, no picture";
    EXPECT_FALSE(cap.contains("Please wait!"));
}

// Fine textures fall back slot by slot to the process-wide shared set. An absent key uses the
// shared one, and so does an unreadable file. A readable file gets its own texture.
TEST(PlanetDescription, OwnTexturesAndSharedFallbacks)
{
    const std::string dir = testworld::makeTempDir("textures");
    writePicture(dir + "/colour.bmp", 8, 4);
    writePicture(dir + "/detail.bmp", 4, 4);

    NyPlanet keeper; // the shared textures outlive the planet below
    // The shared pointers are copied before parsing, so the test can show afterwards that the
    // planet neither replaced nor freed them.
    std::array<const CImage*, 3> shared{};
    for (int i = 0; i < 3; ++i)
        shared[i] = NyPlanet::sharedFineTextures[i];
    for (const CImage* s : shared) {
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->textureId, 0u);
    }
    {
        MessageCapture cap;
        const auto p = planetFrom(R"(<PLANET RADIUS="1000" FINETEX2=")" + dir + R"(/detail.bmp" FINETEX3=")" + dir +
                                  R"(/none.bmp" TEXTURE=")" + dir + R"(/colour.bmp"/>)");
        EXPECT_EQ(p->fineTextures[0], shared[0]);
        EXPECT_NE(p->fineTextures[1], shared[1]);
        EXPECT_NE(p->fineTextures[1]->textureId, 0u);
        EXPECT_EQ(p->fineTextures[2], shared[2]) << "an unreadable file falls back";
        ASSERT_NE(p->colourImage, nullptr);
        // The colour picture keeps its pixels in memory, not only its uploaded texture.
        EXPECT_NE(p->colourImage->pixels, nullptr) << "the colour query samples the pixels";
        EXPECT_NE(p->colourImage->textureId, 0u);
        EXPECT_EQ(p->colourImage->width, 8);

        const auto q = planetFrom(R"(<PLANET RADIUS="1000" TEXTURE=")" + dir + R"(/missing.bmp"/>)");
        // A TEXTURE that cannot be read leaves no colour picture at all. There is no fallback for
        // it.
        EXPECT_EQ(q->colourImage, nullptr);
    }
    // The keeper is still alive, so the shared set survives both planets built above.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NyPlanet::sharedFineTextures[i], shared[i]);
    EXPECT_NE(shared[0]->textureId, 0u);
}

// The test starts by requiring a zero planet count, so every earlier test must have destroyed all
// its planets. One element with WATER and CLOUDS makes three planets, and destroying the owner
// takes all three with it.
TEST(PlanetDescription, LastPlanetFreesTheSharedTextures)
{
    ASSERT_EQ(NyPlanet::planetCount, 0);
    {
        const auto p = planetFrom(R"(<PLANET RADIUS="1e6"><WATER/><CLOUDS TYPE="CLOUDS" RADIUS="1.1e6"/></PLANET>)");
        EXPECT_EQ(NyPlanet::planetCount, 3) << "planet, clouds and sea";
        EXPECT_NE(NyPlanet::sharedFineTextures[0], nullptr);
    }
    EXPECT_EQ(NyPlanet::planetCount, 0);
    EXPECT_EQ(LODObject::liveCount, 0);
    // Once the last planet is gone, every shared fine texture slot is reset to null.
    for (CImage* s : NyPlanet::sharedFineTextures)
        EXPECT_EQ(s, nullptr);
}

// The fields are set by hand instead of read from XML, so createWaterLayer can be checked on its
// own.
TEST(PlanetDescription, SeaLayerSharesItsPlanetsSamplesAndPictures)
{
    NyPlanet planet;
    planet.setShape(NyPlanet::Earth, 1e6, 1000.0, 0.0);
    planet.hasWater = true;
    planet.waterColour = {0.1f, 0.2f, 0.3f};
    planet.heightfieldSize = 64;
    // An array shared_ptr lets the sea and the planet hold one buffer. The test compares
    // addresses, not values, to show it is shared and not copied.
    planet.heightfieldSamples = std::shared_ptr<float[]>(new float[4]{1, 2, 3, 4});
    for (SharedImage& image : planet.cubeImages)
        image = SharedImage::make();
    planet.createWaterLayer();
    ASSERT_NE(planet.waterLayer, nullptr);
    NyPlanet& sea = *planet.waterLayer;
    EXPECT_EQ(sea.heightfieldSamples.get(), planet.heightfieldSamples.get());
    EXPECT_EQ(sea.cubeImages, planet.cubeImages);
    EXPECT_EQ(sea.type, NyPlanet::SeaLayer);
    // The planet here is an Earth with settlements, yet the sea gets none and no axis tilt.
    EXPECT_EQ(sea.settlementSpacing, 0);
    EXPECT_EQ(sea.axisAngle, 0.0);

    // A sea has no sea of its own.
    sea.createWaterLayer();
    EXPECT_EQ(sea.waterLayer, nullptr);
}
