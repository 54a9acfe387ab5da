// Surface-object kinds drawn offscreen through the upright frame the terrain
// patches use: houses are seen lit from outside and unlit from inside, plants
// cut their keyed background away and take the ground colour when asked, rocks
// build one list per detail depth. The first draw of each list only compiles it.
#include "common/MessageCapture.h"
#include "app/OffscreenGL.h"
#include "objects/NyAsteroid.h"
#include "objects/NyHouse.h"
#include "objects/NyPlant.h"
#include "objects/Placement.h"
#include "support/GLState.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kSize = 160;

struct KindDraw : ::testing::Test {
    OffscreenGL gl{kSize, kSize};
    QTemporaryDir dir;
    MessageCapture quiet;

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
        ASSERT_TRUE(dir.isValid());
        gl.makeCurrent();
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 0.5, 500.0);
        glMatrixMode(GL_MODELVIEW);
        // The body's object pass: textured, depth-tested, unlit unless the
        // kind lights itself, nothing culled unless the kind culls.
        GLState pass;
        pass.lighting = false;
        pass.textures[0] = true;
        NyStaticObject::passState = pass;
        // Whatever the kind drawn before left must not matter: blending
        // that adds, everything culled, no fragment passing the tests.
        left = pass;
        left.blend = true;
        left.blendDestination = GL_ONE;
        left.cullFace = true;
        left.frontFace = GL_CCW;
        left.depthFunc = GL_GREATER;
        left.alphaTest = true;
        left.alphaFunc = GL_NEVER;
        // A green light from the viewer: lit surfaces come out green, unlit
        // ones in their picture's colour.
        glLoadIdentity();
        const GLfloat direction[4] = {0, 0, 1, 0};
        const GLfloat green[4] = {0, 1, 0, 1};
        const GLfloat none[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, green);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glEnable(GL_LIGHT0);
    }
    void TearDown() override { NyStaticObject::passState = GLState(); }

    GLState left;

    // A picture file whose lower-left pixel is the key colour and the rest
    // `fill`, except an optional rectangle of `inner` (top-row-first coordinates).
    std::string picture(const char* name, int w, int h, QRgb key, QRgb fill, QRect rect = {}, QRgb inner = 0)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(fill);
        for (int y = rect.top(); rect.isValid() && y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                image.setPixel(x, y, inner);
        image.setPixel(0, h - 1, key);
        const QString path = dir.path() + "/" + name;
        EXPECT_TRUE(image.save(path, "BMP"));
        return path.toStdString();
    }

    // Clears, looks from `eye` along −z and draws through the patch frame of a
    // surface whose up direction is +y. Returns what drawInstance returned.
    int frame(NyStaticObject& kind, const Vector3d& eye, int gridDistance, QRgb background = qRgb(0, 0, 0))
    {
        glClearColor(qRed(background) / 255.0f, qGreen(background) / 255.0f, qBlue(background) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glTranslated(-eye.x, -eye.y, -eye.z);
        glMultMatrixd(placement::uprightFrame(Vector3i(0, 1000, 0)).data());
        glColor3f(groundColour[0], groundColour[1], groundColour[2]);
        left.apply();
        const int count = kind.drawInstance(gridDistance);
        glFinish();
        return count;
    }

    // The pixel a point of the xy plane at distance `depth` in front of the eye lands on.
    static QColor at(double dx, double dy, double depth)
    {
        const double half = depth * 0.5773502691896258; // tan 30°
        const int px = static_cast<int>((dx / half + 1.0) * 0.5 * kSize);
        const int py = static_cast<int>((dy / half + 1.0) * 0.5 * kSize);
        GLubyte rgb[3];
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(px, py, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return QColor(rgb[0], rgb[1], rgb[2]);
    }

    std::array<float, 3> groundColour{1.0f, 1.0f, 1.0f};
};

TEST_F(KindDraw, HouseIsLitFromOutsideAndPlainFromInside)
{
    NyHouse house;
    house.setName("block");
    house.configure(10.0f, 20.0f, picture("facade.bmp", 16, 16, qRgb(0, 0, 255), qRgb(255, 255, 255)), 1.0f, 0.0f,
                    100.0f);
    ASSERT_NE(house.texture.textureId, 0u);

    // The first draw only compiles the lists.
    EXPECT_EQ(frame(house, {0, 12, 40}, 0), 32);
    EXPECT_NE(house.displayList, 0u);
    EXPECT_NE(house.floorList, 0u);
    EXPECT_NE(house.shellList, 0u);
    EXPECT_EQ(at(0, 0, 35), QColor(0, 0, 0));

    // From outside: the lit shell in front (green light on a white facade).
    EXPECT_EQ(frame(house, {0, 12, 40}, 0), 32);
    const QColor outside = at(0, 0, 35);
    // The shell's normals lean 45 degrees up: about 0.7 of the light.
    EXPECT_LT(outside.red(), 30);
    EXPECT_GT(outside.green(), 160);
    EXPECT_LT(outside.blue(), 30);
    // Beside the house: nothing.
    EXPECT_EQ(at(8, 0, 35), QColor(0, 0, 0));

    // From inside: the unlit interior wall; the shell's back faces are culled.
    frame(house, {0, 12, 0}, 0);
    EXPECT_EQ(at(0, 0, 5), QColor(255, 255, 255));
}

TEST_F(KindDraw, FarHouseDrawsNoFloorsAndCountsLess)
{
    NyHouse house;
    house.configure(10.0f, 20.0f, picture("facade.bmp", 16, 16, qRgb(0, 0, 255), qRgb(255, 255, 255)), 1.0f, 0.0f,
                    100.0f);
    EXPECT_EQ(frame(house, {0, 12, 40}, 256), 24);
    EXPECT_NE(house.shellList, 0u);
    EXPECT_EQ(house.floorList, 0u) << "floors are only built when drawn";
    EXPECT_EQ(frame(house, {0, 12, 40}, 1000), 24);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST)) << "far houses only blend";
    frame(house, {0, 12, 40}, 3);
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST)) << "near houses cut the windows out";
}

TEST_F(KindDraw, NearHouseShowsItsFloorsThroughTheWindows)
{
    // A facade that is mostly window inside a white frame (its plain corner is
    // white apart from the key pixel). Looking down through a window of the
    // near wall one sees the storey floor at 10 m (unlit, white), not the lit
    // green shell and not the background.
    NyHouse house;
    house.configure(
        10.0f, 20.0f,
        picture("facade.bmp", 64, 64, qRgb(0, 0, 255), qRgb(255, 255, 255), QRect(8, 8, 48, 40), qRgb(0, 0, 255)), 1.0f,
        0.0f, 100.0f);
    const Vector3d eye(0, 14.5, 12);
    frame(house, eye, 0);
    frame(house, eye, 0);
    // The window point (1.25, 12.5) of the wall at z = 5; the ray reaches
    // y = 10 at z = −3.75, inside the house.
    const QColor floor = at(1.25, 12.5 - eye.y, 7);
    EXPECT_GT(floor.red(), 230);
    EXPECT_GT(floor.green(), 230);
    EXPECT_GT(floor.blue(), 230);
    // The frame between two window columns of the same wall: the lit shell.
    const QColor wall = at(0.0, 12.5 - eye.y, 7);
    EXPECT_LT(wall.red(), 30);
    EXPECT_GT(wall.green(), 160);
    EXPECT_LT(wall.blue(), 30);
}

TEST_F(KindDraw, PlantCutsItsBackgroundAway)
{
    const QRgb key = qRgb(255, 0, 255);
    NyPlant plant;
    plant.setName("bush");
    plant.configure(4.0f, 8.0f, picture("bush.bmp", 16, 32, key, key, QRect(4, 4, 8, 24), qRgb(0, 200, 0)), 1.0f, 0.0f,
                    10.0f);
    EXPECT_EQ(frame(plant, {0, 4, 10}, 0, qRgb(0, 0, 80)), 4);
    EXPECT_NE(plant.displayList, 0u);
    EXPECT_EQ(at(0, 0, 10), QColor(0, 0, 80)) << "nothing drawn while the list compiles";

    EXPECT_EQ(frame(plant, {0, 4, 10}, 0, qRgb(0, 0, 80)), 4);
    EXPECT_EQ(at(0, 0, 10), QColor(0, 200, 0));
    // The keyed background near the quad's edge: the clear colour shows.
    EXPECT_EQ(at(1.8, 0, 10), QColor(0, 0, 80));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(KindDraw, OnlyNocolorPlantsTakeTheGroundColour)
{
    const QRgb key = qRgb(255, 0, 255);
    const std::string file = picture("grass.bmp", 16, 32, key, key, QRect(4, 4, 8, 24), qRgb(200, 200, 200));
    const std::pair<const char*, QColor> cases[] = {
        {"grass_nocolor", QColor(200, 100, 0)}, // picture × ground colour (1, 0.5, 0)
        {"grass", QColor(200, 200, 200)},
    };
    groundColour = {1.0f, 0.5f, 0.0f};
    for (const auto& [name, expected] : cases) {
        NyPlant plant;
        plant.setName(name);
        plant.configure(4.0f, 8.0f, file, 1.0f, 0.0f, 10.0f);
        frame(plant, {0, 4, 10}, 0);
        frame(plant, {0, 4, 10}, 0);
        const QColor got = at(0, 0, 10);
        EXPECT_NEAR(got.red(), expected.red(), 2) << name;
        EXPECT_NEAR(got.green(), expected.green(), 2) << name;
        EXPECT_NEAR(got.blue(), expected.blue(), 2) << name;
    }
}

TEST_F(KindDraw, RockBuildsOneListPerDepth)
{
    NyAsteroid rock;
    rock.setName("boulder");
    rock.configure(6.0f, 4.0f, picture("rock.bmp", 16, 8, qRgb(255, 0, 255), qRgb(150, 150, 150)), 1.0f, 0.0f, 100.0f);
    ASSERT_EQ(rock.maxLevel, 5);
    struct Case {
        int g, depth, count;
    };
    const Case cases[] = {{0, 3, 1280}, {1000, 0, 20}, {128, 1, 80}, {64, 2, 320}};
    for (const Case& c : cases) {
        EXPECT_EQ(rock.detailLists[c.depth], 0u);
        EXPECT_EQ(frame(rock, {0, 0, 10}, c.g), c.count) << "g " << c.g;
        EXPECT_NE(rock.detailLists[c.depth], 0u);
        EXPECT_EQ(at(0, 0, 7), QColor(0, 0, 0)) << "compiled, not drawn";
        EXPECT_EQ(frame(rock, {0, 0, 10}, c.g), c.count);
        EXPECT_EQ(at(0, 0, 7), QColor(150, 150, 150)) << "depth " << c.depth;
        EXPECT_EQ(at(3.5, 0, 7), QColor(0, 0, 0)) << "the rock is 6 m wide";
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

} // namespace
