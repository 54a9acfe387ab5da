// The star: its shared default corona, the LIGHT and CORONA configuration,
// the surface colour from cold to hot, the corona's opacity and orientation,
// and the corona and surface drawn into the test world's framebuffer.
#include "common/MessageCapture.h"
#include "scene/C3DCamera.h"
#include "scene/Modelview.h"
#include "support/CImage.h"
#include "support/GLState.h"
#include "system/NyStar.h"

#include <QDomDocument>
#include <QImage>
#include <QTemporaryDir>
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Fails the current test if the text does not parse, and returns the root element; the caller
// keeps the document alive because the element belongs to it.
QDomElement parse(QDomDocument& doc, const char* xml)
{
    EXPECT_TRUE(bool(doc.setContent(QByteArray(xml))));
    return doc.documentElement();
}

TEST(StarCorona, DefaultPictureFromTheRadialRule)
{
    // The cases pin the rule's shape: full value out to 31 texels, 254 at 32, 169 at 64, down to 1
    // at 127 and 0 from 127.5 outwards.
    struct Case {
        double distance;
        int value;
    } cases[] = {{0.0, 255}, {31.0, 255}, {32.0, 254}, {64.0, 169}, {127.0, 1}, {127.5, 0}, {200.0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(NyStar::defaultCoronaValue(c.distance), c.value) << c.distance;
    EXPECT_EQ(NyStar::defaultCoronaTexel(127, 128), 255); // the centre lies between four texels
    EXPECT_EQ(NyStar::defaultCoronaTexel(127, 95), 253); // 32.5 texels out
    // Corners lie beyond the fade, so both extreme texels are empty.
    EXPECT_EQ(NyStar::defaultCoronaTexel(0, 0), 0);
    EXPECT_EQ(NyStar::defaultCoronaTexel(255, 255), 0);
}

TEST(StarCorona, SharedPictureUploadedWithTheFirstStarAndFreedWithTheLast)
{
    // The shared picture is counted by live stars, so this test needs none left over from earlier
    // tests; otherwise the first star here would not be the one that uploads it.
    ASSERT_EQ(NyStar::starCount, 0);
    auto first = std::make_unique<NyStar>();
    ASSERT_NE(NyStar::defaultCoronaImage, nullptr);
    const CImage* shared = NyStar::defaultCoronaImage;
    ASSERT_NE(shared->textureId, 0u);

    // What OpenGL holds is the rule's picture, texel for texel.
    const int size = NyStar::defaultCoronaSize;
    std::vector<unsigned char> texels(std::size_t(size) * size);
    glBindTexture(GL_TEXTURE_2D, shared->textureId);
    // Rows of one-byte alpha texels would be padded to four bytes under the default pack
    // alignment, shifting every row after the first against the index used below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            ASSERT_EQ(texels[std::size_t(j) * size + i], NyStar::defaultCoronaTexel(i, j)) << i << "," << j;

    // A second star reuses the same image, and freeing the first leaves it in place; only
    // releasing the last star frees it and sets the pointer back to null.
    auto second = std::make_unique<NyStar>();
    EXPECT_EQ(NyStar::defaultCoronaImage, shared);
    first.reset();
    EXPECT_EQ(NyStar::defaultCoronaImage, shared);
    second.reset();
    EXPECT_EQ(NyStar::defaultCoronaImage, nullptr);
    EXPECT_EQ(NyStar::starCount, 0);
}

TEST(StarLight, NumberReadAsADecimalInteger)
{
    struct Case {
        const char* text;
        std::int32_t light;
    } cases[] = {
        {"0", GL_LIGHT0},
        {"7", GL_LIGHT7},
        {"3", GL_LIGHT3},
        {"8", -1},
        {"-1", -1},
        {"x", GL_LIGHT0},
        {"", GL_LIGHT0},
        {" 5", GL_LIGHT5},
        {"2abc", GL_LIGHT2},
        {"010", -1},
        {"0x3", GL_LIGHT0},
        {"99999999999999999999", -1},
        {"-99999999999999999999", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NyStar::lightFromNumber(QString::fromLatin1(c.text)), c.light) << '"' << c.text << '"';
}

// Each test starts with all eight fixed-function lights off, so the glIsEnabled checks see only
// what readLight turned on.
struct LightFixture : ::testing::Test {
    std::unique_ptr<NyStar> star = std::make_unique<NyStar>();
    void SetUp() override
    {
        for (int n = 0; n < 8; ++n)
            glDisable(GL_LIGHT0 + n);
    }
};

TEST_F(LightFixture, ConfiguredLightIsAColouredPointLight)
{
    QDomDocument doc;
    // Later COLOR elements override only the components they name, and unnamed ones stay 1: red
    // 0.5 from the first, green 0.75 from the second and blue 1 by default.
    star->readLight(parse(doc, R"(<LIGHT NUMBER="2">
                                     <COLOR RED="0.5" GREEN="0.25"/>
                                     <COLOR GREEN="0.75"/>
                                   </LIGHT>)"));
    EXPECT_EQ(star->lightId, GL_LIGHT2);
    EXPECT_EQ(star->lightColour, (std::array<float, 3>{0.5f, 0.75f, 1.0f}));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    GLfloat diffuse[4], specular[4], ambient[4];
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
    glGetLightfv(GL_LIGHT2, GL_SPECULAR, specular);
    glGetLightfv(GL_LIGHT2, GL_AMBIENT, ambient);
    // The light's diffuse and specular take its colour while ambient is zero, so it adds nothing
    // to faces turned away from it.
    for (int n = 0; n < 3; ++n) {
        EXPECT_FLOAT_EQ(diffuse[n], star->lightColour[n]);
        EXPECT_FLOAT_EQ(specular[n], star->lightColour[n]);
        EXPECT_FLOAT_EQ(ambient[n], 0.0f);
    }
    // The surface shows the light's colour.
    EXPECT_EQ(star->surfaceColour(), (RGBA{0.5f, 0.75f, 1.0f, 1.0f}));
}

TEST_F(LightFixture, NoLightWithoutAValidNumber)
{
    // A number given but unusable is reported; no number at all means no light.
    const struct {
        const char* xml;
        bool warned;
    } lights[] = {
        {R"(<LIGHT NUMBER="8"><COLOR RED="0.1"/></LIGHT>)", true},
        {R"(<LIGHT NUMBER="-1"/>)", true},
        {R"(<LIGHT NUMBER="99999999999999999999"/>)", true},
        {R"(<LIGHT><COLOR RED="0.1"/></LIGHT>)", false},
    };
    star->dayColour = {0.9f, 0.6f, 0.2f};
    // Every case leaves no light id, a white light colour and no light enabled; only a NUMBER that
    // is present but unusable produces the warning.
    for (const auto& [xml, warned] : lights) {
        QDomDocument doc;
        MessageCapture cap;
        star->readLight(parse(doc, xml));
        EXPECT_EQ(cap.containsPart("not a light number 0 to 7; the star gives no light"), warned) << xml;
        EXPECT_EQ(star->lightId, -1) << xml;
        EXPECT_EQ(star->lightColour, (std::array<float, 3>{1.0f, 1.0f, 1.0f})) << xml;
        for (int n = 0; n < 8; ++n)
            EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + n)) << xml;
        // Unlit stars show their atmosphere's day colour.
        EXPECT_EQ(star->surfaceColour(), (RGBA{0.9f, 0.6f, 0.2f, 1.0f})) << xml;
    }
    // A null element, as when the STAR has no LIGHT child, also leaves the star unlit.
    star->readLight(QDomElement());
    EXPECT_EQ(star->lightId, -1);
}

TEST(StarCoronaConfig, ColoursPerComponentAndPictureWithFallback)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath("glow.bmp");
    QImage glow(8, 8, QImage::Format_RGB32);
    glow.fill(qRgb(200, 100, 50));
    ASSERT_TRUE(glow.save(picture, "BMP"));

    auto star = std::make_unique<NyStar>();
    QDomDocument doc;
    const QString xml = QString(R"(<CORONA TEXTURE="%1">
                                     <COLOR_HOT RED="0.9"/>
                                     <COLOR_COLD BLUE="0.1"/>
                                     <COLOR_COLD GREEN="0.4"/>
                                   </CORONA>)")
                            .arg(picture);
    ASSERT_TRUE(bool(doc.setContent(xml)));
    star->readCorona(doc.documentElement());
    // Unnamed components default to 1 for the hot colour; the cold defaults (1, 1, 0.3) become (1,
    // 0.4, 0.1) once the two COLOR_COLD elements set blue and then green.
    EXPECT_EQ(star->hotColour, (std::array<float, 3>{0.9f, 1.0f, 1.0f}));
    EXPECT_EQ(star->coldColour, (std::array<float, 3>{1.0f, 0.4f, 0.1f}));
    ASSERT_NE(star->coronaTexture, nullptr);
    EXPECT_NE(star->coronaTexture, NyStar::defaultCoronaImage);
    EXPECT_EQ(star->coronaTexture->width, 8);
    EXPECT_NE(star->coronaTexture->textureId, 0u);

    // A picture that cannot be read: the shared glow, and the star's own is freed.
    star->setCorona(1, 1, 1, 1, 1, 0.3f, (dir.path() + "/missing.bmp").toStdString());
    EXPECT_EQ(star->coronaTexture, NyStar::defaultCoronaImage);
    star->setCorona(1, 1, 1, 1, 1, 0.3f, "");
    EXPECT_EQ(star->coronaTexture, NyStar::defaultCoronaImage);

    // No CORONA element at all: the defaults.
    star->readCorona(QDomElement());
    EXPECT_EQ(star->hotColour, (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(star->coldColour, (std::array<float, 3>{1.0f, 1.0f, 0.3f}));
    EXPECT_EQ(star->coronaTexture, NyStar::defaultCoronaImage);
}

TEST(StarSurface, ColourFromColdToHotWithDitherAndClamping)
{
    const std::array<float, 3> cold{0.2f, 0.5f, 0.0f};
    const std::array<float, 3> hot{1.0f, 0.6f, 0.4f};
    struct Case {
        const char* what;
        double elevation;
        RGBA expected;
    } cases[] = {
        {"lowest point: cold, dither of -H (k = -8)", -1000.0, {0.1375f, 0.4375f, 0.0f, 1.0f}},
        {"highest point: hot, dither 0 (k = 8), red clamped", 1000.0, {0.9999f, 0.6f, 0.4f, 1.0f}},
        {"sea level: the mean minus 8/256", 0.0, {0.56875f, 0.51875f, 0.16875f, 1.0f}},
        {"17.9: k = 1, d = -7/256", 17.9, {0.57981625f, 0.52355125f, 0.17623625f, 1.0f}},
        {"-17.9: k = -1, d = -9/256", -17.9, {0.55768375f, 0.51394875f, 0.16126375f, 1.0f}},
        {"far above the relief: clamped below 1", 3000.0, {0.9999f, 0.7f, 0.8f, 1.0f}},
        {"far below the relief: clamped at 0", -3000.0, {0.0f, 0.3375f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const RGBA got = NyStar::surfaceColourAt(c.elevation, 1000.0, cold, hot);
        for (int n = 0; n < 4; ++n)
            EXPECT_NEAR(got[n], c.expected[n], 1e-6) << c.what << ", channel " << n;
    }
    // Without relief every point is the mean colour: no division by zero.
    const RGBA flat = NyStar::surfaceColourAt(0.0, 0.0, cold, hot);
    EXPECT_NEAR(flat[0], 0.56875f, 1e-6);
}

TEST(StarSurface, CellColourUsesTheStarsReliefAndColours)
{
    auto star = std::make_unique<NyStar>();
    star->reliefHeight = 1000.0;
    star->coldColour = {0.2f, 0.5f, 0.0f};
    star->hotColour = {1.0f, 0.6f, 0.4f};
    // The star's own relief and colours reproduce the 17.9 row of the surfaceColourAt cases, so
    // the extra arguments 12, −40 and 7 leave this result unchanged.
    const RGBA c = star->cellColour(17.9, 12, -40, 7);
    EXPECT_NEAR(c[0], 0.57981625f, 1e-6);
    EXPECT_NEAR(c[2], 0.17623625f, 1e-6);
}

TEST(StarCoronaShape, AlphaFromTheAtmosphereRange)
{
    const double r = 7e8;
    const double A = 1e7;
    struct Case {
        double distance;
        double atmosphere;
        float alpha;
    } cases[] = {
        {r + A, A, 0.0f},
        {r + 6 * A, A, 0.5f},
        {r + 11 * A, A, 1.0f},
        {r + 50 * A, A, 1.0f},
        {r + 0.5 * A, A, 0.0f},
        {r - A, A, 0.0f},
        // Without an atmosphere: fully visible from anywhere outside the star.
        {r + 1.0, 0.0, 1.0f},
        {r, 0.0, 0.0f},
        {r - 1.0, 0.0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NyStar::coronaAlpha(c.distance, r, c.atmosphere), c.alpha, 1e-6)
            << c.distance << " " << c.atmosphere;
}

TEST(StarCoronaShape, SquareFacesTheObserverFromEveryDirection)
{
    const double r = 1000.0;
    const CDoubleQuaternion tilted = CDoubleQuaternion::fromAxisAngle(Vector3d(1, 0, 0), 0.4);
    const Vector3d directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0.3, 0.9, -0.2}, {-1, -1, -1}};
    // The identity and a 0.4 rad tilt about X are both tried, so the axes must stay perpendicular
    // to the view whatever the body's orientation.
    for (const CDoubleQuaternion& q : {CDoubleQuaternion(), tilted}) {
        for (Vector3d D : directions) {
            D.normalize();
            const auto axes = NyStar::coronaAxes(D, q, r);
            EXPECT_NEAR(axes.right.dot(D), 0.0, 1e-9);
            EXPECT_NEAR(axes.up.dot(D), 0.0, 1e-9);
            // Never degenerate: at least 0.71 of 4 radii, at most 4 radii.
            EXPECT_GE(axes.right.length(), 0.71 * 4 * r);
            EXPECT_LE(axes.right.length(), 4 * r + 1e-9);
        }
    }
    // Seen along the Y axis the square is built on the X axis.
    const auto polar = NyStar::coronaAxes(Vector3d(0, 1, 0), CDoubleQuaternion(), r);
    // Viewed along +Y, right lies on +Z and up on −X, both 4 radii long.
    EXPECT_NEAR(polar.right.z, 4 * r, 1e-9);
    EXPECT_NEAR(polar.up.x, -4 * r, 1e-9);
}

// The corona drawn into the test world's 64 × 64 framebuffer, as the frame
// leaves the state: back-face culling on, lighting on, depth test on.
struct CoronaPicture : ::testing::Test {
    std::unique_ptr<NyStar> star = std::make_unique<NyStar>();
    C3DCamera camera;

    void SetUp() override
    {
        star->radius = 1e6;
        star->atmosphereRange = 1e5f;
        star->coronaTexture = NyStar::defaultCoronaImage;
        star->dayColour = {1.0f, 0.5f, 0.0f};
        // The distance less the radius is 1.9e7, far beyond 11 atmosphere ranges (1.1e6), so the
        // corona is drawn at full alpha.
        star->setPosition(Vector3d(0.0, 0.0, -2e7)); // 20 radii ahead of the camera
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        size = viewport[2];
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The far plane at 1.6e8 keeps the star, 2e7 ahead, inside the depth range.
        gluPerspective(45.0, 1.0, 1000.0, 1.6e8);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The scene's state: clockwise front faces culled, lit, depth-tested.
        glCullFace(GL_BACK);
        // Culling is switched on through GLState so its recorded state matches what is enabled, as
        // the scene leaves it.
        GLState scene;
        scene.cullFace = true;
        scene.apply();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override
    {
        // Resetting winding and culling and making GLState forget its record keeps this fixture's
        // state from reaching later tests.
        glFrontFace(GL_CCW);
        glDisable(GL_CULL_FACE);
        GLState::forget();
    }

    std::vector<unsigned char> pixels() const
    {
        std::vector<unsigned char> rgb(std::size_t(size) * size * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // glReadPixels fills rows from the bottom, so red(x, y) counts y upwards from the lower
        // edge.
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }
    unsigned char red(const std::vector<unsigned char>& rgb, int x, int y) const
    {
        return rgb[(std::size_t(y) * size + x) * 3];
    }

    int size = 64;
};

TEST_F(CoronaPicture, GlowInTheDayColourAroundTheStar)
{
    star->drawCorona(&camera);
    const auto rgb = pixels();
    const int c = size / 2;
    EXPECT_GT(red(rgb, c, c), 200);
    EXPECT_NEAR(rgb[(std::size_t(c) * size + c) * 3 + 1], red(rgb, c, c) / 2, 2); // day colour (1, 0.5, 0)
    EXPECT_EQ(rgb[(std::size_t(c) * size + c) * 3 + 2], 0);
    EXPECT_EQ(red(rgb, 0, 0), 0); // the glow fades out well inside the view
    EXPECT_EQ(star->drawCount, 2);
}

TEST_F(CoronaPicture, InvisibleFromInsideTheAtmosphere)
{
    // Here distance less radius is 5e4, below the 1e5 atmosphere range, so alpha is 0 and every
    // pixel stays black.
    star->setPosition(Vector3d(0.0, 0.0, -1.05e6));
    star->drawCorona(&camera);
    const auto rgb = pixels();
    for (std::size_t i = 0; i < rgb.size(); ++i)
        ASSERT_EQ(rgb[i], 0) << i;
}

TEST_F(CoronaPicture, LightMovedToTheStarsCentre)
{
    star->configureLight(GL_LIGHT0, 1.0f, 0.9f, 0.8f);
    star->drawCorona(&camera);
    GLfloat position[4];
    // OpenGL keeps light positions in eye coordinates, so the stored position must equal the
    // star's centre after the modelview transform.
    glGetLightfv(GL_LIGHT0, GL_POSITION, position); // eye coordinates
    // Where the star's centre is drawn: straight ahead, pulled in to the far
    // range like every distant body.
    const Vector3d centre = modelviewFor(*star, camera).transformPoint(Vector3d());
    EXPECT_LT(centre.z, -1e6);
    EXPECT_NEAR(position[0], 0.0f, 1e-3);
    EXPECT_NEAR(position[1], 0.0f, 1e-3);
    EXPECT_NEAR(position[2], float(centre.z), 1.0f);
    // A w of 1 makes it a positional light at the star instead of a directional one.
    EXPECT_NEAR(position[3], 1.0f, 1e-6);
    // Lit stars glow in the light's colour.
    const auto rgb = pixels();
    const std::size_t middle = (std::size_t(size / 2) * size + size / 2) * 3;
    // The day colour has no blue, so blue above 150 can only come from the light colour (1, 0.9,
    // 0.8).
    EXPECT_GT(rgb[middle + 2], 150);
}

TEST(StarConfig, TypePresetAndColoursReadBeforeTheSurface)
{
    auto star = std::make_unique<NyStar>();
    QDomDocument doc;
    star->readConfig(parse(doc, R"(<STAR NAME="ConfigTestSun" TYPE="PULSAR" RADIUS="2000" HEIGHT="100" ORBIT="0">
                                     <CORONA><COLOR_COLD RED="0" GREEN="0" BLUE="0"/></CORONA>
                                     <LIGHT NUMBER="1"><COLOR RED="0.2"/></LIGHT>
                                   </STAR>)"));
    // The PULSAR case ends up as Sun, while the GAS star below keeps Gas and is given no light.
    EXPECT_EQ(star->type, NyPlanet::Sun);
    EXPECT_EQ(star->name, "ConfigTestSun");
    EXPECT_EQ(star->lightId, GL_LIGHT1);
    EXPECT_EQ(star->coldColour, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(star->radius, 2000.0);
    // Switched off so light 1 does not stay enabled for later tests.
    glDisable(GL_LIGHT1);

    auto planetLike = std::make_unique<NyStar>();
    QDomDocument other;
    planetLike->readConfig(parse(other, R"(<STAR NAME="ConfigTestGas" TYPE="GAS" RADIUS="2000" HEIGHT="100"/>)"));
    EXPECT_EQ(planetLike->type, NyPlanet::Gas);
    EXPECT_EQ(planetLike->lightId, -1);
}

TEST_F(CoronaPicture, SurfaceInTheLightsColourUnderTheCorona)
{
    auto sun = std::make_unique<NyStar>();
    QDomDocument doc;
    sun->readConfig(parse(doc, R"(<STAR NAME="SurfaceTestSun" RADIUS="2000" HEIGHT="100" ORBIT="0">
                                    <LIGHT NUMBER="0"><COLOR RED="0.2" GREEN="0.6" BLUE="1.0"/></LIGHT>
                                    <CORONA><COLOR_COLD RED="1" GREEN="0" BLUE="0"/></CORONA>
                                  </STAR>)"));
    sun->setPosition(Vector3d(0.0, 0.0, -6000.0));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 10.0, 1e6);
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 3; ++i)
        sun->update(&camera);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sun->nearPass = true; // the surface alone, without the corona over it
    sun->draw(&camera);
    const auto rgb = pixels();
    const std::size_t middle = (std::size_t(size / 2) * size + size / 2) * 3;
    // The expected bytes are the light colour scaled to 255: 0.2 → 51, 0.6 → 153, 1.0 → 255, even
    // though the cold corona colour is pure red.
    EXPECT_NEAR(rgb[middle + 0], 51, 2);
    EXPECT_NEAR(rgb[middle + 1], 153, 2);
    EXPECT_NEAR(rgb[middle + 2], 255, 2);
    // Light 0 was enabled by readConfig and is switched off again here.
    glDisable(GL_LIGHT0);
}

} // namespace
