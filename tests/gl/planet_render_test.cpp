// A planet drawn offscreen: a lit disc from orbit with its limb halo, clouds
// below and above the observer, fog and its depth shell, wireframe, the far
// sphere, the sea seen from under water, and the sea again in a second context.
#include "planet_scene.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct PlanetRender : ::testing::Test {
    PlanetScene scene;
    void SetUp() override { ASSERT_TRUE(scene.start()) << "no offscreen OpenGL"; }
};

bool dark(int r, int g, int b)
{
    return r + g + b < 24;
}

TEST_F(PlanetRender, FromOrbitTheEarthIsALitDiscInTheSeaColour)
{
    scene.load(kTestEarth, "GLTestEarth");
    // The star is at the world origin, the planet on the +x axis: its day
    // side faces −x. Seen from 4 radii on the day side.
    scene.place({-1.0, 0.2, 0.3}, 3.0 * scene.planet->radius, -Vector3d(-1.0, 0.2, 0.3));
    scene.refine(3);
    scene.drawFrame(false);
    const QImage image = scene.grab();

    const QRgb centre = image.pixel(PlanetScene::width / 2, PlanetScene::height / 2);
    EXPECT_FALSE(dark(qRed(centre), qGreen(centre), qBlue(centre))) << "the day side is lit";
    const QRgb corner = image.pixel(2, 2);
    EXPECT_TRUE(dark(qRed(corner), qGreen(corner), qBlue(corner))) << "space around the disc stays black";

    const int mid = PlanetScene::height / 2;
    const int disc = scene.countPixels(image, mid - 20, mid + 20, [](int r, int g, int b) { return !dark(r, g, b); });
    const int sea = scene.countPixels(image, mid - 20, mid + 20,
                                      [](int r, int g, int b) { return !dark(r, g, b) && b > r && b > g; });
    EXPECT_GT(disc, 41 * 60) << "the disc spans the middle rows";
    EXPECT_GT(sea, disc / 4) << "much of the disc shows the sea colour";
}

TEST_F(PlanetRender, HaloOnTheLimbButNotInWireframe)
{
    scene.load(kTestEarth, "GLTestEarth");
    const Vector3d up(-1.0, 0.0, 0.0);
    // 400 km up over the day side, looking 15 degrees down: the limb crosses
    // the picture.
    scene.place(up, 400000.0, Vector3d(0.0, 0.0, -1.0) * std::cos(0.26) - up * std::sin(0.26));
    scene.refine(3);

    auto litPixels = [&] {
        scene.drawFrame(false);
        const QImage image = scene.grab();
        return scene.countPixels(image, 0, PlanetScene::height - 1, [](int r, int g, int b) { return !dark(r, g, b); });
    };
    const int withHalo = litPixels();
    const int withHaloCount = scene.planet->drawCount;
    scene.eng->wireframe = true;
    const int wireframe = litPixels();
    EXPECT_EQ(scene.planet->drawCount, withHaloCount - 256) << "the halo's 256 quadrilaterals are left out";
    scene.eng->wireframe = false;
    scene.planet->hasAtmosphere = false;
    const int airless = litPixels();

    EXPECT_GT(withHalo - wireframe, PlanetScene::width * 2)
        << "a band at least two pixels high lights up above the limb";
    EXPECT_EQ(wireframe, airless) << "wireframe draws neither halo nor sky tint";
}

TEST_F(PlanetRender, CloudsBelowAndAboveTheObserver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage white(64, 32, QImage::Format_RGB888);
    white.fill(Qt::white);
    const QString picture = dir.filePath("clouds.bmp");
    ASSERT_TRUE(white.save(picture, "BMP"));
    scene.load(
        kTestEarth, "GLTestCloudyEarth",
        QString(R"(<CLOUDS TYPE="CLOUDS" NAME="GLTestCloudyEarth clouds" RADIUS="6384000" HEIGHT="0" TEXTURE="%1"/>)")
            .arg(picture));
    ASSERT_TRUE(scene.planet->hasClouds);
    // Cloud: bright and grey (the detail textures mottle it); the sky behind
    // is clearly blue.
    auto white_ = [](int r, int g, int b) { return r > 120 && g > 120 && std::abs(b - r) < 40; };
    const Vector3d up(-1.0, 0.0, 0.0);
    const int rows = PlanetScene::height;

    // 300 m up, below the cloud deck 6 km up, looking level: the clouds cover
    // the sky but hide behind the ground.
    scene.place(up, 300.0, Vector3d(0.0, 0.0, -1.0));
    scene.refine(3);
    scene.drawFrame(true);
    QImage image = scene.grab();
    EXPECT_GT(scene.planet->cloudLayer->drawCount, 0);
    EXPECT_GT(scene.countPixels(image, 0, 10, white_), PlanetScene::width * 8) << "cloud deck overhead";
    EXPECT_EQ(scene.countPixels(image, rows - 10, rows - 1, white_), 0) << "the ground in front hides the clouds";

    // 10 km up, above the deck, looking down: the clouds are drawn last, over
    // everything.
    scene.place(up, 10000.0, -up + Vector3d(0.0, 0.0, -0.3));
    scene.refine(3);
    scene.drawFrame(true);
    image = scene.grab();
    EXPECT_GT(scene.countPixels(image, rows - 10, rows - 1, white_), PlanetScene::width * 9);
}

TEST_F(PlanetRender, CloudPatchesClearAtEveryVertexAreNotDrawn)
{
    // A black brightness map (a JPEG: it has no alpha of its own, so its
    // brightness is the clouds' alpha): the layer has a picture, so it is refined and
    // its coarse patches (alpha from the picture's texels) are drawn, but
    // every vertex is clear. Finer than the picture the alpha comes from the
    // vertices alone: those patches cannot show and are left out, and the
    // frame is the cloudless planet's, pixel for pixel.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto layer = [&](const char* name, Qt::GlobalColor colour) {
        QImage picture(64, 32, QImage::Format_RGB888);
        picture.fill(colour);
        const QString file = dir.filePath(QString("%1.jpg").arg(name));
        EXPECT_TRUE(picture.save(file, "JPG"));
        return QString(R"(<CLOUDS TYPE="CLOUDS" NAME="%1 clouds" RADIUS="6384000" HEIGHT="0" TEXTURE="%2"/>)")
            .arg(name, file);
    };
    const Vector3d up(-1.0, 0.0, 0.0);
    const Vector3d upwards = up * 0.6 + Vector3d(0.0, 0.0, -1.0);
    auto frame = [&](const char* name, const QString& clouds, int* cloudTriangles) {
        scene.load(kTestEarth, name, clouds);
        scene.place(up, 300.0, upwards);
        scene.refine(20);
        scene.drawFrame(true);
        if (cloudTriangles)
            *cloudTriangles = scene.planet->cloudLayer->drawCount;
        return scene.grab();
    };
    const QImage cloudless = frame("GLTestEarth", QString(), nullptr);
    int clear = 0, white = 0;
    const QImage clearSky = frame("GLTestClearCloudsEarth", layer("GLTestClearCloudsEarth", Qt::black), &clear);
    frame("GLTestWhiteCloudsEarth", layer("GLTestWhiteCloudsEarth", Qt::white), &white);
    EXPECT_EQ(clearSky, cloudless);
    EXPECT_GT(white, 0);
    EXPECT_LT(clear, white) << "the clear fine patches were drawn";
}

TEST_F(PlanetRender, CloudLayerWithoutPictureIsNeitherRefinedNorDrawn)
{
    // Without a picture every cloud vertex and texel has alpha 0: the layer
    // cannot show, so it must cost nothing, from below the deck and above it.
    scene.load(kTestEarth, "GLTestBareCloudsEarth",
               R"(<CLOUDS TYPE="CLOUDS" NAME="GLTestBareCloudsEarth clouds" RADIUS="6384000" HEIGHT="0"/>)");
    ASSERT_TRUE(scene.planet->hasClouds);
    ASSERT_TRUE(scene.planet->cloudLayer);
    const Vector3d up(-1.0, 0.0, 0.0);
    for (const double altitude : {300.0, 10000.0}) {
        scene.place(up, altitude, -up + Vector3d(0.0, 0.0, -1.0));
        scene.refine(3);
        scene.drawFrame(true);
        EXPECT_EQ(scene.planet->cloudLayer->drawCount, 0) << altitude;
        std::size_t patches = 0;
        for (const auto& root : scene.planet->cloudLayer->faceRoots)
            if (root)
                patches += root->patchCount();
        EXPECT_LE(patches, 6u) << "only the six face roots, at " << altitude << " m";
    }
}

TEST_F(PlanetRender, FogShellOnlyWithFogEnabled)
{
    scene.load(kTestEarth, "GLTestEarth");
    const Vector3d up(-1.0, 0.0, 0.0);
    scene.place(up, 300.0, Vector3d(0.0, 0.0, -1.0));
    scene.refine(3);
    // The player's model beyond the fog: something after the near pass reads
    // the shell's depth (without it the shell is left out; see below).
    scene.eng->showModel = true;
    scene.eng->player->setParent(scene.planet.get());
    scene.eng->player->position = scene.camera->position + Vector3d(0.0, 0.0, -100000.0);

    scene.drawFrame(true);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_LT(scene.depthAt(PlanetScene::width / 2, 2), 1.0f) << "the shell leaves its depth in the sky";

    scene.eng->fogEnabled = false;
    scene.drawFrame(true);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_EQ(scene.depthAt(PlanetScene::width / 2, 2), 1.0f) << "no shell: the sky keeps the cleared depth";
}

TEST_F(PlanetRender, NearPassShellOnlyWhenSomethingLaterReachesBeyondTheFog)
{
    // The shell writes only depth above water. After the near pass only the
    // player's model is drawn against it: with the model hidden or inside the
    // fog nothing reads that depth and the shell is left out; with the model
    // beyond the fog it stays. The colours are the same either way.
    scene.load(kTestEarth, "GLTestEarth");
    const Vector3d up(-1.0, 0.0, 0.0);
    scene.place(up, 300.0, Vector3d(0.0, 0.0, -1.0));
    scene.refine(3);
    NyGameEngine& engine = *scene.eng;
    ASSERT_TRUE(engine.player);
    engine.player->setParent(scene.planet.get());
    struct Case {
        const char* what;
        bool shown;
        double metresAway;
        bool shell;
    };
    const Case cases[] = {
        {"model hidden", false, 0.0, false},
        {"model beside the camera", true, 30.0, false},
        {"model beyond the fog", true, 100000.0, true},
    };
    QImage first;
    for (const Case& c : cases) {
        engine.showModel = c.shown;
        engine.player->position = scene.camera->position + Vector3d(0.0, 0.0, -c.metresAway);
        scene.drawFrame(true);
        const float skyDepth = scene.depthAt(PlanetScene::width / 2, 2);
        if (c.shell)
            EXPECT_LT(skyDepth, 1.0f) << c.what;
        else
            EXPECT_EQ(skyDepth, 1.0f) << c.what;
        const QImage image = scene.grab();
        if (first.isNull())
            first = image;
        EXPECT_EQ(image, first) << c.what;
    }
}

TEST_F(PlanetRender, CoarseSphereBeyondFourHundredRadii)
{
    scene.load(kTestEarth, "GLTestEarth");
    const double bounding = scene.planet->boundingRadius;
    const Vector3d side(-1.0, 0.0, 0.0);
    struct Case {
        double radii;
        bool coarse;
        bool drawn;
    };
    for (const Case c : {Case{399.0, false, true}, Case{401.0, true, true}, Case{10001.0, false, false}}) {
        scene.camera->position = side * (c.radii * bounding);
        scene.camera->orientation = lookRotation(-side, Vector3d(0.0, 1.0, 0.0));
        scene.refine(2);
        scene.drawFrame(false);
        if (c.coarse)
            EXPECT_EQ(scene.planet->drawCount, 64) << c.radii;
        else if (c.drawn)
            EXPECT_NE(scene.planet->drawCount, 64) << c.radii;
        else
            EXPECT_EQ(scene.planet->drawCount, 0) << c.radii;
    }
}

TEST_F(PlanetRender, UnderWaterTheSeaIsOneTranslucentColour)
{
    scene.load(kTestEarth, "GLTestEarth");
    NyPlanet& earth = *scene.planet;
    const Vector3d deep = scene.findGround([](double h) { return h < -1500.0; });
    ASSERT_GT(deep.length(), 0.5) << "no deep sea on the test planet";
    scene.place(deep, -200.0, Vector3d(0.0, 1.0, 0.0).cross(deep).normalized());
    scene.refine(3);
    ASSERT_GT(earth.distanceTo(scene.camera), 0.0) << "the camera is above the sea floor";

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    scene.eng->farProjection = 0;
    scene.eng->setProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    earth.waterLayer->drawSea(scene.camera);
    EXPECT_GT(earth.waterLayer->drawCount, 0);

    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    const RGBA sea = earth.waterLayer->cellColour(0.0, 0, 0, 0);
    EXPECT_FLOAT_EQ(colour[3], 0.7f) << "0.5 + 0.001 × 200 m";
    EXPECT_FLOAT_EQ(colour[0], sea[0]);
    EXPECT_FLOAT_EQ(colour[1], sea[1]);
    EXPECT_FLOAT_EQ(colour[2], sea[2]);
}

// Every texture the sea binds must belong to the context it is drawn in: a
// world built in a second context (a new window, the next offscreen scene in
// the same process) shows the same sea as the first, not the sea floor
// through water whose textures that context never made.
TEST(PlanetRenderContexts, TheSeaLooksTheSameInASecondContext)
{
    int seaPixels[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        PlanetScene scene;
        ASSERT_TRUE(scene.start()) << "no offscreen OpenGL";
        scene.load(kTestEarth, "GLTestEarth");
        const Vector3d up = scene.findGround([](double h) { return h < -1500.0; });
        ASSERT_GT(up.length(), 0.5) << "no deep sea on the test planet";
        scene.place(up, 300.0, Vector3d(0.0, 1.0, 0.0).cross(up).normalized());
        scene.refine(3);
        scene.drawFrame(true);
        const QImage image = scene.grab();
        seaPixels[round] = scene.countPixels(image, PlanetScene::height / 2 + 5, PlanetScene::height - 1,
                                             [](int r, int g, int b) { return b > r + 30 && b > g; });
    }
    const int below = (PlanetScene::height - 1 - (PlanetScene::height / 2 + 5) + 1) * PlanetScene::width;
    EXPECT_GT(seaPixels[0], below * 9 / 10) << "the first scene shows the sea below the horizon";
    EXPECT_GT(seaPixels[1], below * 9 / 10) << "so does the second, in its own context";
}

} // namespace
