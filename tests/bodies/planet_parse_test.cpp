// A planet element read into its description: no GL context is made or
// needed and no file named in it is opened; the demo world reads as written,
// and refused values are warned about and replaced as the set-up always did.
#include "common/MessageCapture.h"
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
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/Data/xml/planets.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(&file));
    std::map<std::string, PlanetDescription> bodies;
    const auto add = [&](const QDomElement& e) {
        const PlanetDescription d = describePlanet(e, 1.0);
        bodies[d.name.value_or("?")] = d;
    };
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

// Takes the test program's context away for a scope.
struct NoContext {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QSurface* surface = context ? context->surface() : nullptr;
    NoContext()
    {
        if (context)
            context->doneCurrent();
    }
    ~NoContext()
    {
        if (context)
            context->makeCurrent(surface);
    }
};

TEST(PlanetParse, DemoWorldWithoutAContext)
{
    std::map<std::string, PlanetDescription> bodies;
    {
        NoContext none;
        ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
        MessageCapture quiet;
        bodies = demoWorld();
        EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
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
        EXPECT_EQ(d.colourMap.value_or(""), c.colourMap) << c.name;
    }
    const PlanetDescription& earth = bodies.at("Earth");
    EXPECT_EQ(earth.axisAngle, 23.44);
    EXPECT_EQ(earth.orbit, 149597870700.0);
    EXPECT_EQ(earth.yearDuration, 365.256);
    EXPECT_EQ(earth.dayDuration, 23.934);
    EXPECT_EQ(earth.heightfield, "Data/Terrain/earth_height.bmp");
    EXPECT_TRUE(earth.heightfieldComplete);
    EXPECT_FALSE(bodies.at("Earth clouds").orbit) << "no ORBIT: the body draws its default";
}

TEST(PlanetParse, RefusedAndMissingValues)
{
    struct Case {
        const char* xml;
        double radius, height;
        bool hasKind, hasOrbit, complete;
        const char* warning; // part of the one warning expected; "" for none
    };
    const Case cases[] = {
        {R"(<PLANET RADIUS="2000" ORBIT="5"/>)", 2000, 2, false, true, true, ""},
        {R"(<PLANET RADIUS="-5"/>)", 7, 0.007, false, false, true, "must be greater than 0; keeping 7"},
        {R"(<PLANET RADIUS="nan" HEIGHT="3"/>)", 7, 3, false, false, true, "keeping 7"},
        {R"(<PLANET RADIUS="1000" HEIGHT="-1"/>)", 1000, 1, false, false, true, "must not be negative; keeping 1"},
        {R"(<PLANET TYPE="PULSAR" RADIUS="10"/>)", 10, 0.01, false, false, true, ""},
        {R"(<PLANET TYPE="GAS" RADIUS="10" HFISCOMPLETE="false"/>)", 10, 0.01, true, false, false, ""},
    };
    for (const Case& c : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString::fromUtf8(c.xml))) << c.xml;
        MessageCapture cap;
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
