// A planet element read into its description: no GL context is made or
// needed and no file named in it is opened; the demo world reads as written,
// and refused values are warned about and replaced as the set-up always did.
#include "common/MessageCapture.h"
#include "common/NoContext.h"
#include "bodies/RingDescription.h"
#include "bodies/NyPlanet.h"
#include "bodies/PlanetDescription.h"

#include <QDomDocument>
#include <QFile>
#include <QOpenGLContext>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Every STAR, PLANET and CLOUDS element of the demo world, by name.
std::map<std::string, PlanetDescription> demoWorld()
{
    // The path is fixed at compile time from VELMORA_SOURCE_DIR. The checks use EXPECT so the
    // helper can still return. A failed open leaves an empty map, and the callers' later checks
    // then fail.
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/Data/xml/planets.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(&file));
    std::map<std::string, PlanetDescription> bodies;
    // The 1.0 is the fallback radius used when RADIUS is missing or refused, as the 7.0 in
    // RefusedAndMissingValues shows. A body without a name is stored under "?", and a later body
    // with the same name overwrites an earlier one.
    const auto add = [&](const QDomElement& e) {
        const PlanetDescription d = describePlanet(e, 1.0);
        bodies[d.name.value_or("?")] = d;
    };
    // Only top-level STAR and PLANET elements are read, each followed by its own CLOUDS children.
    // Every other tag is skipped.
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() != QLatin1String("STAR") && e.tagName() != QLatin1String("PLANET"))
            continue;
        add(e);
        for (QDomElement c = e.firstChildElement(QStringLiteral("CLOUDS")); !c.isNull();
             c = c.nextSiblingElement(QStringLiteral("CLOUDS")))
            add(c);
    }
    return bodies;
}

TEST(PlanetParse, DemoWorldWithoutAContext)
{
    std::map<std::string, PlanetDescription> bodies;
    {
        // NoContext keeps any GL context from being current while it lives. The checks before and
        // after describePlanet show that parsing neither needs a context nor makes one.
        NoContext none;
        ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
        MessageCapture quiet;
        bodies = demoWorld();
        EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
        // The streamed front() is only evaluated when the expectation fails, that is, when at
        // least one message exists.
        EXPECT_TRUE(quiet.messages().empty()) << quiet.messages().front();
    }

    struct Case {
        const char* name;
        std::int32_t kind;
        double radius, height;
        const char* centre;
        const char* colourMap; // "" for none
    };
    const Case cases[] = {
        {"Sun", NyPlanet::Sun, 696000000, 0, "none", ""},
        {"Earth", NyPlanet::Earth, 6378000, 8000, "none", "Data/Textures/earth.jpg"},
        {"Earth clouds", NyPlanet::Clouds, 6384000, 0, "none", "Data/Textures/earth_clouds.tga"},
        {"Moon", NyPlanet::Moon, 1737400, 9000, "Earth", "Data/Textures/moon.jpg"},
        {"Saturn", NyPlanet::Gas, 58232000, 1, "none", "Data/Textures/saturn.bmp"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(bodies.count(c.name)) << c.name;
        const PlanetDescription& d = bodies.at(c.name);
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(d.radius, c.radius) << c.name;
        EXPECT_EQ(d.reliefHeight, c.height) << c.name;
        EXPECT_EQ(d.centre, c.centre) << c.name;
        // A body without a colour map has an empty optional, compared here as "".
        EXPECT_EQ(d.colourMap.value_or(""), c.colourMap) << c.name;
    }
    const PlanetDescription& earth = bodies.at("Earth");
    EXPECT_EQ(earth.axisAngle, 23.44);
    EXPECT_EQ(earth.orbit, 149597870700.0);
    EXPECT_EQ(earth.yearDuration, 365.256);
    EXPECT_EQ(earth.dayDuration, 23.934);
    EXPECT_EQ(earth.heightfield, "Data/Terrain/earth_height.bmp");
    EXPECT_TRUE(earth.heightfieldComplete);
    // The orbit stays optional, so a missing ORBIT is told apart from an orbit of 0.
    EXPECT_FALSE(bodies.at("Earth clouds").orbit) << "no ORBIT: the body draws its default";
}

// The first element with this tag and NAME in the demo world.
QDomElement demoElement(QDomDocument& doc, const char* tag, const char* name)
{
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/Data/xml/planets.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(doc.setContent(&file));
    for (QDomElement e = doc.documentElement().firstChildElement(QString::fromLatin1(tag)); !e.isNull();
         e = e.nextSiblingElement(QString::fromLatin1(tag)))
        if (e.attribute(QStringLiteral("NAME")) == QLatin1String(name))
            return e;
    // When nothing matches, the test records a failure and gets back a null element, which the
    // caller then reads as having no attributes or children.
    ADD_FAILURE() << "no " << tag << " " << name;
    return {};
}

// One letter per child, in order: W water, S sky, C clouds, K kind, A area.
std::string childSequence(const std::vector<PlanetChild>& children)
{
    std::string s;
    for (const PlanetChild& c : children)
        s += "WSCKA"[c.index()];
    return s;
}

TEST(PlanetParse, DemoWorldChildrenWithoutAContext)
{
    QDomDocument doc;
    const QDomElement earthElement = demoElement(doc, "PLANET", "Earth");
    std::vector<PlanetChild> earth;
    {
        NoContext none;
        MessageCapture quiet;
        earth = describePlanetChildren(earthElement);
        EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
        EXPECT_TRUE(quiet.messages().empty()) << quiet.messages().front();
    }
    // One water, one sky, one clouds, six surface kinds and three areas, in document order. The
    // checks below rely on kinds at 3–8 and areas at 9–11.
    ASSERT_EQ(childSequence(earth), "WSCKKKKKKAAA");

    EXPECT_EQ(std::get<WaterDescription>(earth[0]).colour, (std::array<float, 3>{0.1f, 0.3f, 0.55f}));
    const auto& sky = std::get<SkyDescription>(earth[1]);
    EXPECT_EQ(sky.dayColour, (std::array<float, 3>{0.45f, 0.7f, 1.0f}));
    EXPECT_EQ(sky.duskColour, (std::array<float, 3>{1.0f, 0.4f, 0.1f}));
    EXPECT_EQ(sky.range, 60000.0f);
    EXPECT_EQ(std::get<CloudsElement>(earth[2]).element.attribute(QStringLiteral("NAME")), "Earth clouds");

    struct Kind {
        SurfaceKindDescription::Kind kind;
        const char* name;
        float width, height, density, minH, maxH;
        const char* texture;
    };
    using K = SurfaceKindDescription::Kind;
    const Kind kinds[] = {
        {K::House, "tower", 10, 20, 0.35f, 2, 1500, "Data/Textures/facade.bmp"},
        {K::House, "house", 8, 10, 0.3f, 2, 1500, "Data/Textures/facade.bmp"},
        {K::Rock, "mountain rock", 3, 2.5f, 0.15f, 1800, 9000, "Data/Textures/rock.bmp"},
        {K::Plant, "grass_nocolor", 1, 0.8f, 0.8f, 1, 900, "Data/Textures/plant_grass.bmp"},
        {K::Plant, "bush", 3, 3, 0.3f, 1, 1400, "Data/Textures/plant_bush.bmp"},
        {K::Plant, "conifer", 5, 12, 0.4f, 50, 2200, "Data/Textures/plant_conifer.bmp"},
    };
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const Kind& want = kinds[i];
        // The kinds start after the water, sky and clouds entries, hence the offset of 3.
        const auto& got = std::get<SurfaceKindDescription>(earth[3 + i]);
        EXPECT_EQ(got.kind, want.kind) << want.name;
        EXPECT_EQ(got.keys.name, want.name);
        EXPECT_EQ(got.keys.width, want.width) << want.name;
        EXPECT_EQ(got.keys.height, want.height) << want.name;
        EXPECT_EQ(got.keys.density, want.density) << want.name;
        EXPECT_EQ(got.keys.minAltitude, want.minH) << want.name;
        EXPECT_EQ(got.keys.maxAltitude, want.maxH) << want.name;
        EXPECT_EQ(got.keys.texture, want.texture) << want.name;
    }
    const char* areas[] = {"Data/Terrain/alps.dem", "Data/Terrain/himalaya.bt", "Data/Terrain/hawaii.dem"};
    // An area is kept as its element only. Its DEM file is not opened here, just its FILENAME read
    // back.
    for (std::size_t i = 0; i < std::size(areas); ++i)
        EXPECT_EQ(std::get<AreaElement>(earth[9 + i]).element.attribute(QStringLiteral("FILENAME")), areas[i]);
}

TEST(PlanetParse, ChildrenInDocumentOrderWithTheirDefaultsAndWarnings)
{
    struct Case {
        const char* xml;
        const char* sequence;
        const char* warning; // part of a warning expected; "" for none
    };
    // Each case gives its child letters and either a warning part or "" for a run that must stay
    // silent.
    const Case cases[] = {
        // Only the last COLOR of a sea counts; every WATER and SKY is kept.
        {R"(<P><WATER><COLOR RED="1"/><COLOR GREEN="0.25"/></WATER><SKY/><WATER/><SKY/></P>)", "WSWS", ""},
        // A kind without one of its five numbers is left out, with a warning.
        {R"(<P><ROCK NAME="pebble" WIDTH="1" HEIGHT="1" DENSITY="1" MIN_H="0"/><PLANT WIDTH="1" HEIGHT="1" )"
         R"(DENSITY="1" MIN_H="0" MAX_H="5"/></P>)",
         "K", "ROCK pebble has no MAX_H and is left out"},
        // Asteroids belong to rings, other tags to nobody.
        {R"(<P><ASTEROID WIDTH="1" HEIGHT="1" DENSITY="1" MIN_H="0" MAX_H="5"/><LIGHT/><DEM/><CLOUDS/></P>)", "AC", ""},
        {R"(<P><SKY ATM_RANGE="inf"/></P>)", "S", "not a finite number"},
    };
    for (const Case& c : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString::fromUtf8(c.xml))) << c.xml;
        MessageCapture cap;
        const std::vector<PlanetChild> children = describePlanetChildren(doc.documentElement());
        EXPECT_EQ(childSequence(children), c.sequence) << c.xml;
        // A non-empty warning part must appear somewhere among the messages. An empty one means no
        // message at all.
        if (*c.warning)
            EXPECT_TRUE(cap.containsPart(c.warning)) << c.xml;
        else
            EXPECT_TRUE(cap.messages().empty()) << c.xml;
    }

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral(R"(<P><WATER><COLOR RED="1"/><COLOR GREEN="0.25"/></WATER><SKY/></P>)")));
    const std::vector<PlanetChild> children = describePlanetChildren(doc.documentElement());
    ASSERT_EQ(children.size(), 2u);
    // The last COLOR replaces the colour whole. RED from the first COLOR is lost, so red falls
    // back to 0.5, green is 0.25 and blue is 1.0.
    EXPECT_EQ(std::get<WaterDescription>(children[0]).colour, (std::array<float, 3>{0.5f, 0.25f, 1.0f}));
    const SkyDescription plain;
    // A SKY without children keeps every default of a plain SkyDescription.
    EXPECT_EQ(std::get<SkyDescription>(children[1]).dayColour, plain.dayColour);
    EXPECT_EQ(std::get<SkyDescription>(children[1]).duskColour, plain.duskColour);
    EXPECT_EQ(std::get<SkyDescription>(children[1]).range, 10000.0f);
}

TEST(RingParse, DemoWorldRingWithoutAContext)
{
    QDomDocument doc;
    const QDomElement element = demoElement(doc, "RING", "Saturn ring");
    RingDescription d;
    {
        NoContext none;
        MessageCapture quiet;
        // The second argument is the name used in warnings when the ring has no NAME, as the
        // refused cases show with "Ring unnamed".
        d = describeRing(element, "unnamed");
        EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
        EXPECT_TRUE(quiet.messages().empty()) << quiet.messages().front();
    }
    EXPECT_EQ(d.name, "Saturn ring");
    EXPECT_TRUE(d.valid);
    EXPECT_EQ(d.innerRadius, 74500000.0);
    EXPECT_EQ(d.outerRadius, 140200000.0);
    EXPECT_EQ(d.reliefHeight, 1000.0);
    EXPECT_EQ(d.axisAngle, 26.73);
    EXPECT_EQ(d.dayDuration, 10.656);
    EXPECT_EQ(d.ringTexture, "Data/Textures/ring.tga");
    // A ring with no fine texture has an empty string, not a missing value.
    EXPECT_EQ(d.fineTexture, "");
    EXPECT_EQ(d.centre, "Saturn");
    ASSERT_EQ(d.kinds.size(), 1u);
    EXPECT_EQ(d.kinds[0].kind, SurfaceKindDescription::Kind::Rock);
    EXPECT_EQ(d.kinds[0].keys.name, "ring rock");
    EXPECT_EQ(d.kinds[0].keys.width, 120.0f);
}

TEST(RingParse, ARefusedRingReadsNothingMore)
{
    struct Case {
        const char* xml;
        bool valid;
        std::size_t kinds;
        const char* centre;
        const char* warning; // part of a warning expected; "" for none
    };
    // One usable asteroid, a plant (not a ring's) and an asteroid without HEIGHT.
    const std::string children = R"(<ASTEROID WIDTH="1" HEIGHT="1" DENSITY="1" MIN_H="0" MAX_H="1"/><PLANT/>)"
                                 R"(<ASTEROID NAME="unnamed" WIDTH="1"/></RING>)";
    // Only a valid ring reads its children: one asteroid kind kept, the plant ignored, and the
    // asteroid without HEIGHT warned about. A refused ring also leaves its CENTER unread, so the
    // centre stays "none".
    const Case cases[] = {
        {R"(<RING RMIN="1" RMAX="2" HEIGHT="1" CENTER="X">)", true, 1, "X", "ASTEROID unnamed has no HEIGHT"},
        {R"(<RING RMIN="2" RMAX="1" HEIGHT="1" CENTER="X">)", false, 0, "none",
         "Ring unnamed skipped: RMAX (1.000000) must be greater than RMIN"},
        {R"(<RING NAME="r" RMAX="2" HEIGHT="1" CENTER="X">)", false, 0, "none", "Ring r skipped: RMIN is missing"},
    };
    for (const Case& c : cases) {
        QDomDocument doc;
        // The case supplies only the opening tag. The shared children string closes the ring.
        ASSERT_TRUE(doc.setContent(QString::fromStdString(c.xml + children))) << c.xml;
        MessageCapture cap;
        const RingDescription d = describeRing(doc.documentElement(), "unnamed");
        EXPECT_EQ(d.valid, c.valid) << c.xml;
        EXPECT_EQ(d.kinds.size(), c.kinds) << c.xml;
        EXPECT_EQ(d.centre, c.centre) << c.xml;
        EXPECT_TRUE(cap.containsPart(c.warning)) << c.xml;
        if (!c.valid)
            EXPECT_EQ(cap.messages().size(), 1u) << "the asteroids are not read: " << c.xml;
    }
}

TEST(PlanetParse, RefusedAndMissingValues)
{
    struct Case {
        const char* xml;
        double radius, height;
        bool hasKind, hasOrbit, complete;
        const char* warning; // part of the one warning expected; "" for none
    };
    // Here 7 is the fallback radius passed below. A refused or missing radius becomes 7, and a
    // missing or refused relief becomes a thousandth of the radius, such as 0.007 or 1. Unlike a
    // constructed planet, a description without TYPE has no kind, and an orbit out of range is
    // dropped rather than clamped.
    const Case cases[] = {
        {R"(<PLANET RADIUS="2000" ORBIT="5"/>)", 2000, 2, false, true, true, ""},
        {R"(<PLANET RADIUS="-5"/>)", 7, 0.007, false, false, true, "must be greater than 0; keeping 7"},
        {R"(<PLANET RADIUS="nan" HEIGHT="3"/>)", 7, 3, false, false, true, "keeping 7"},
        {R"(<PLANET RADIUS="1000" HEIGHT="-1"/>)", 1000, 1, false, false, true, "must not be negative; keeping 1"},
        {R"(<PLANET TYPE="PULSAR" RADIUS="10"/>)", 10, 0.01, false, false, true, "not a kind of body"},
        {R"(<PLANET TYPE="GAS" RADIUS="10" HFISCOMPLETE="false"/>)", 10, 0.01, true, false, false, ""},
        {R"(<PLANET RADIUS="10" HFISCOMPLETE="yes"/>)", 10, 0.01, false, false, true, "neither true nor false"},
        // Past the size of any solar system, and relief deeper than the body.
        {R"(<PLANET RADIUS="1e308"/>)", 7, 0.007, false, false, true, "must be at most 1e15 metres; keeping 7"},
        {R"(<PLANET RADIUS="1000" HEIGHT="1001"/>)", 1000, 1, false, false, true, "must not be more than the radius"},
        {R"(<PLANET RADIUS="1000" ORBIT="-1e300"/>)", 1000, 1, false, false, true, "must be within -1e15 and 1e15"},
    };
    for (const Case& c : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString::fromUtf8(c.xml))) << c.xml;
        MessageCapture cap;
        // Unlike readConfig, describePlanet takes the fallback radius from its caller instead of
        // drawing one at random.
        const PlanetDescription d = describePlanet(doc.documentElement(), 7.0);
        EXPECT_EQ(d.radius, c.radius) << c.xml;
        EXPECT_DOUBLE_EQ(d.reliefHeight, c.height) << c.xml;
        EXPECT_EQ(d.kind.has_value(), c.hasKind) << c.xml;
        EXPECT_EQ(d.orbit.has_value(), c.hasOrbit) << c.xml;
        EXPECT_EQ(d.heightfieldComplete, c.complete) << c.xml;
        if (*c.warning)
            EXPECT_TRUE(cap.containsPart(c.warning)) << c.xml;
        else
            EXPECT_TRUE(cap.messages().empty()) << c.xml;
    }
}

} // namespace
