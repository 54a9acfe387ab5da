// The solar system's list and a star's own children read into descriptions:
// no GL context is needed, and the warnings are those the set-up always gave.
#include "common/MessageCapture.h"
#include "common/NoContext.h"
#include "system/NySolarSystem.h"
#include "system/NyStar.h"

#include <QDomDocument>
#include <QFile>
#include <gtest/gtest.h>

#include <string>

namespace {

// Fills the caller's document and returns its root, so the element stays tied to a document that
// outlives this call. The checks are EXPECT rather than ASSERT because gtest allows ASSERT only in
// functions returning void; on failure the test goes on with whatever the document holds.
QDomElement demoSystem(QDomDocument& doc)
{
    QFile file(QStringLiteral(VELMORA_SOURCE_DIR "/Data/xml/planets.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(doc.setContent(&file));
    return doc.documentElement();
}

// One letter per body: P planet, S star, R ring; then the NAMEs.
std::string listed(const SolarSystemDescription& d)
{
    std::string kinds, names;
    for (const SolarSystemDescription::Body& b : d.bodies) {
        // Indexes the literal by the enum's integer value, so kinds 0, 1 and 2 must stay planet,
        // star and ring in that order.
        kinds += "PSR"[static_cast<int>(b.kind)];
        // Each name gets a leading space, so a name containing a space, such as the demo's ring,
        // still reads whole after the kind letters.
        names += " " + b.element.attribute(QStringLiteral("NAME")).toStdString();
    }
    return kinds + names;
}

TEST(SystemParse, DemoWorldWithoutAContext)
{
    QDomDocument doc;
    const QDomElement system = demoSystem(doc);
    std::optional<SolarSystemDescription> d;
    StarDescription sun;
    {
        // The block ends the no-context guard and the message capture before the results are
        // checked. Inside it, the current context must still be null and nothing may have been
        // logged. The text streamed after the last check is evaluated only when that check fails,
        // so front() is reached only on a non-empty list.
        NoContext none;
        MessageCapture quiet;
        d = NySolarSystem::describe(system);
        ASSERT_TRUE(d);
        ASSERT_FALSE(d->bodies.empty());
        sun = NyStar::describeStar(d->bodies[0].element);
        EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
        EXPECT_TRUE(quiet.messages().empty()) << quiet.messages().front();
    }
    EXPECT_EQ(d->name, "Sol");
    EXPECT_EQ(listed(*d), "SPPPPR Sun Earth Moon Mars Saturn Saturn ring");

    EXPECT_EQ(sun.light, GL_LIGHT0);
    EXPECT_EQ(sun.lightColour, (std::array<float, 3>{1.0f, 0.98f, 0.92f}));
    EXPECT_EQ(sun.hotColour, (std::array<float, 3>{1.0f, 1.0f, 0.85f}));
    EXPECT_EQ(sun.coldColour, (std::array<float, 3>{1.0f, 0.55f, 0.1f}));
    EXPECT_EQ(sun.coronaTexture, "");
}

TEST(SystemParse, ListWarningsAndLimits)
{
    struct Case {
        std::string xml;
        std::string listed;
        const char* warning; // part of a warning expected; "" for none
    };
    std::string many = "<SOLARSYSTEM>";
    for (int i = 0; i < NySolarSystem::maxBodies + 2; ++i)
        many += "<PLANET NAME=\"p\"/>";
    many += "</SOLARSYSTEM>";
    // The first case shows that the list keeps document order (RING before STAR) and drops an
    // unknown element. The second shows that element names match case-sensitively and that an
    // unknown attribute is named in the warning. The third shows that only the first maxBodies
    // entries are kept. No case has a NAME, so each system gets the fallback name.
    const Case cases[] = {
        {R"(<SOLARSYSTEM><COMET NAME="c"/><RING NAME="r"/><STAR NAME="s"/></SOLARSYSTEM>)", "RS r s",
         "unknown element ignored"},
        {R"(<SOLARSYSTEM><planet NAME="x"/><PLANET NAME="y" radius="5"/></SOLARSYSTEM>)", "P y", "radius"},
        {many,
         std::string(NySolarSystem::maxBodies, 'P') +
             [] {
                 std::string n;
                 for (int i = 0; i < NySolarSystem::maxBodies; ++i)
                     n += " p";
                 return n;
             }(),
         "the last 2 are left out"},
    };
    for (const Case& c : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString::fromStdString(c.xml))) << c.xml;
        MessageCapture cap;
        const std::optional<SolarSystemDescription> d = NySolarSystem::describe(doc.documentElement());
        ASSERT_TRUE(d) << c.xml;
        EXPECT_EQ(d->name, "unknown system");
        EXPECT_EQ(listed(*d), c.listed) << c.xml;
        EXPECT_TRUE(cap.containsPart(c.warning)) << c.xml;
    }

    QDomDocument doc;
    // A root other than SOLARSYSTEM gives no description at all, even with a PLANET under it.
    ASSERT_TRUE(doc.setContent(QStringLiteral("<PLANETS><PLANET/></PLANETS>")));
    EXPECT_FALSE(NySolarSystem::describe(doc.documentElement())) << "another element lists nothing";
}

TEST(SystemParse, StarLightAndCoronaKeys)
{
    struct Case {
        const char* xml;
        std::int32_t light;
        std::array<float, 3> lightColour, hot;
        const char* corona;
    };
    // Absent keys give light -1 and white colours. Two COLOR children each set one channel and
    // keep the others, giving red 0.5, green 0.25 and blue 1. NUMBER 8 gives -1 while 7 maps to
    // GL_LIGHT7. In the last case the first LIGHT has no NUMBER, so the result is -1 even though a
    // later LIGHT has one.
    const Case cases[] = {
        {"<STAR/>", -1, {1, 1, 1}, {1, 1, 1}, ""},
        {R"(<STAR><LIGHT NUMBER="7"><COLOR RED="0.5"/><COLOR GREEN="0.25"/></LIGHT></STAR>)",
         GL_LIGHT7,
         {0.5f, 0.25f, 1},
         {1, 1, 1},
         ""},
        {R"(<STAR><LIGHT NUMBER="8"/><CORONA TEXTURE="c.png"><COLOR_HOT BLUE="0"/></CORONA></STAR>)",
         -1,
         {1, 1, 1},
         {1, 1, 0},
         "c.png"},
        // Only the first LIGHT and CORONA count.
        {R"(<STAR><LIGHT/><LIGHT NUMBER="1"/><CORONA/><CORONA TEXTURE="x"/></STAR>)", -1, {1, 1, 1}, {1, 1, 1}, ""},
    };
    for (const Case& c : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString::fromUtf8(c.xml))) << c.xml;
        const StarDescription d = NyStar::describeStar(doc.documentElement());
        EXPECT_EQ(d.light, c.light) << c.xml;
        EXPECT_EQ(d.lightColour, c.lightColour) << c.xml;
        EXPECT_EQ(d.hotColour, c.hot) << c.xml;
        // No case sets a cold colour, so each expects the same default.
        EXPECT_EQ(d.coldColour, (std::array<float, 3>{1.0f, 1.0f, 0.3f})) << c.xml;
        EXPECT_EQ(d.coronaTexture, c.corona) << c.xml;
    }
}

} // namespace
