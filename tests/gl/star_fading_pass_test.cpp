// The stars fade with the sky through the engine's own frame pass: the pass
// turns blending off for the scene, the star field must still blend.
#include "planet_scene.h"
#include "system/Starfield.h"

#include <gtest/gtest.h>
#include <numbers>

namespace {

// A planet that counts as the nearest body with an atmosphere but draws
// nothing, so the picture holds only the stars.
struct UnseenPlanet : NyPlanet {
    void draw(C3DCamera*) override { }
};

TEST(StarFadingPass, StarsFadeWithTheSkyInTheEnginesPass)
{
    OffscreenGL gl(200, 200);
    ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
    gl.makeCurrent();
    NyGameEngine engine;
    engine.desktopSizeOverride = QSize(1280, 1024);
    engine.initializeGL();
    engine.resizeGL(gl.width(), gl.height());
    engine.showInfo = false;
    engine.worldLoaded = true;
    engine.starfield = std::make_unique<Starfield>();

    auto* planet = new UnseenPlanet;
    QDomDocument doc;
    doc.setContent(QString::fromUtf8(kTestEarth).arg("GLTestStarFading", ""));
    planet->readConfig(doc.documentElement());
    ASSERT_TRUE(planet->hasAtmosphere);
    planet->position = Vector3d(1.5e11, 0, 0); // the star is towards -x
    engine.system.children.push_back(planet);

    engine.player = std::make_unique<C3DObject>();
    engine.player->parent = planet;
    engine.camera = std::make_unique<C3DCamera>();
    engine.camera->parent = engine.player.get();
    // Looking straight up (+y), away from the planet.
    engine.camera->orientation = CDoubleQuaternion::fromAxisAngle(Vector3d(1, 0, 0), std::numbers::pi / 2);

    const double r = planet->radius;
    const double range = planet->atmosphereRange;
    struct Case {
        const char* what;
        Vector3d at;
        int red;
    } cases[] = {
        {"night side: full stars", Vector3d(r + 1000.0, 0, 0), 255},
        // Over the terminator at 7/12 of the range: alpha 1 - 1.2 * 5/12 = 0.5.
        {"dusk, high up: half-faded stars", Vector3d(0, r + range * 7.0 / 12.0, 0), 128},
        {"noon: no stars", Vector3d(-r - 1000.0, 0, 0), 0},
    };
    for (const auto& c : cases) {
        engine.player->position = c.at;
        engine.renderFrame(10);
        glFinish();
        const QImage image = gl.grab();
        int stars = 0;
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int red = qRed(image.pixel(x, y));
                if (red == 0)
                    continue;
                ++stars;
                wrong += std::abs(red - c.red) > 2 ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0) << c.what;
        if (c.red > 0)
            EXPECT_GT(stars, 50) << c.what;
        else
            EXPECT_EQ(stars, 0) << c.what;
    }
    // The pass's own state is as it left it: blending stays off for the scene.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

} // namespace
