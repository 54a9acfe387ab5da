// A ring drawn offscreen: seen from above it is an annulus with its gap open
// and the planet's place empty; edge-on it is a thin line; its asteroids show
// in the near pass.
#include "planet_scene.h"

#include "bodies/NyRing.h"
#include "objects/NyStaticObject.h"
#include "terrain/NyQuadtree.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

// An uncompressed 32-bit TGA, bottom row (the ring's inner edge) first.
void writeRingPicture(const std::string& path, int width, const std::vector<std::array<unsigned char, 4>>& rows)
{
    std::vector<unsigned char> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int height = static_cast<int>(rows.size());
    bytes.insert(bytes.end(), {static_cast<unsigned char>(width), 0, static_cast<unsigned char>(height), 0, 32, 8});
    for (const auto& rgba : rows)
        for (int x = 0; x < width; ++x)
            bytes.insert(bytes.end(), {rgba[2], rgba[1], rgba[0], rgba[3]});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct RingRender : ::testing::Test {
    PlanetScene scene;
    QTemporaryDir dir;
    std::unique_ptr<NyRing> ring;

    void SetUp() override
    {
        ASSERT_TRUE(scene.start()) << "no offscreen OpenGL";
        ASSERT_TRUE(dir.isValid());
    }

    // A ring from 70 000 to 140 000 km: an opaque inner band over half its
    // width, a transparent gap over the next quarter, an opaque outer band.
    void makeRing(const QString& children = QString())
    {
        const std::string picture = dir.filePath("ring.tga").toStdString();
        const std::array<unsigned char, 4> band{230, 210, 170, 255}, gap{230, 210, 170, 0};
        // 32 rows, as many as the ring's own fallback picture: coarse patches
        // then show the picture as a texture.
        std::vector<std::array<unsigned char, 4>> rows;
        for (int y = 0; y < 32; ++y)
            rows.push_back(y >= 16 && y < 24 ? gap : band);
        writeRingPicture(picture, 4, rows);
        QDomDocument doc;
        doc.setContent(QString(R"(<RING NAME="GL ring" RMIN="70000000" RMAX="140000000" HEIGHT="1000"
                                       RINGTEX="%1">%2</RING>)")
                           .arg(QString::fromStdString(picture), children));
        ring = std::make_unique<NyRing>();
        ring->readConfig(doc.documentElement());
        ASSERT_TRUE(ring->isValid());
        // Beside the star on +Z, like a planet's ring.
        ring->position = Vector3d(0.0, 0.0, 1.0e11);
        scene.camera->setParent(nullptr);
    }

    void look(const Vector3d& fromRing, const Vector3d& forward, const Vector3d& up)
    {
        scene.camera->position = ring->position + fromRing;
        scene.camera->orientation = lookRotation(forward, up);
    }

    void drawFrame(bool nearPass)
    {
        for (int i = 0; i < 3; ++i) {
            scene.eng->updateCameraFrustum();
            ring->update(scene.camera);
        }
        glViewport(0, 0, PlanetScene::width, PlanetScene::height);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        projection(true);
        glLoadMatrixd(scene.camera->inverseRotationIn(nullptr).data());
        const GLfloat toStar[4] = {0.0f, 0.0f, -1.0f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, toStar);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glLoadIdentity();
        ring->nearPass = false;
        ring->draw(scene.camera);
        if (nearPass) {
            projection(false);
            glClear(GL_DEPTH_BUFFER_BIT);
            ring->nearPass = true;
            ring->draw(scene.camera);
            ring->nearPass = false;
        }
        glFinish();
    }

    void projection(bool far)
    {
        scene.eng->farProjection = far ? 1 : 0;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        scene.eng->setProjection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

bool lit(QRgb p)
{
    return qRed(p) + qGreen(p) + qBlue(p) > 60;
}

// Runs of lit and dark pixels along a row from the centre to the right edge:
// true for lit runs, in order.
std::vector<bool> runsFromCentre(const QImage& image, int row)
{
    std::vector<bool> runs;
    for (int x = image.width() / 2; x < image.width(); ++x) {
        const bool l = lit(image.pixel(x, row));
        if (runs.empty() || runs.back() != l)
            runs.push_back(l);
    }
    return runs;
}

TEST_F(RingRender, FromAboveAnAnnulusWithItsGapOpen)
{
    makeRing();
    // 350 000 km over the ring's axis, looking down.
    look(Vector3d(0.0, 3.5e8, 0.0), Vector3d(0.0, -1.0, 0.0), Vector3d(0.0, 0.0, -1.0));
    drawFrame(false);
    const QImage image = scene.grab();
    image.save(QDir::temp().filePath("velmora-ring-above.png"));

    const int mid = PlanetScene::height / 2;
    EXPECT_FALSE(lit(image.pixel(PlanetScene::width / 2, mid))) << "nothing at the ring's centre";
    EXPECT_GT(ring->drawCount, 0);
    // Hole, inner band, gap, outer band, space.
    EXPECT_EQ(runsFromCentre(image, mid), (std::vector<bool>{false, true, false, true, false}));
    const QRgb band = image.pixel(PlanetScene::width / 2 + 40, mid);
    EXPECT_GT(qRed(band), qBlue(band)) << "the band shows the picture's warm colour";
}

TEST_F(RingRender, EdgeOnTheRingIsAThinLine)
{
    makeRing();
    // In the ring plane, 400 000 km out, looking at the centre.
    look(Vector3d(0.0, 0.0, -4.0e8), Vector3d(0.0, 0.0, 1.0), Vector3d(0.0, 1.0, 0.0));
    drawFrame(false);
    const QImage image = scene.grab();
    int litRows = 0;
    for (int y = 0; y < PlanetScene::height; ++y) {
        bool any = false;
        for (int x = 0; x < PlanetScene::width; ++x)
            any = any || lit(image.pixel(x, y));
        litRows += any ? 1 : 0;
    }
    EXPECT_LE(litRows, 3);
}

TEST_F(RingRender, AsteroidsShowOnlyInTheNearPass)
{
    makeRing(R"(<ASTEROID NAME="GL rock" WIDTH="40" HEIGHT="30" DENSITY="1" MIN_H="-5000" MAX_H="5000"/>)");
    // 300 m above the middle of the inner band, looking along it and a little down.
    const double r = 70000000.0 + 0.25 * 70000000.0;
    look(Vector3d(0.0, 300.0, -r), Vector3d(1.0, -0.3, 0.0).normalized(), Vector3d(0.0, 1.0, 0.0));
    drawFrame(false);
    const QImage farOnly = scene.grab();
    drawFrame(true);
    const QImage withNear = scene.grab();
    withNear.save(QDir::temp().filePath("velmora-ring-asteroids.png"));

    int placed = 0;
    auto walk = [&](auto&& self, const NyQuadtree& patch) -> void {
        if (patch.vertexObjects)
            for (int k = 0; k < 81; ++k)
                placed += patch.vertexObjects[k] == ring->surfaceObjects[0] ? 1 : 0;
        for (const auto& child : patch.children)
            if (child)
                self(self, *child);
    };
    for (const auto& root : ring->segmentRoots)
        if (root)
            walk(walk, *root);
    EXPECT_GT(placed, 0) << "asteroids stand in the opaque band";

    int changed = 0;
    for (int y = 0; y < PlanetScene::height; ++y)
        for (int x = 0; x < PlanetScene::width; ++x)
            changed += farOnly.pixel(x, y) != withNear.pixel(x, y) ? 1 : 0;
    EXPECT_GT(changed, 20) << "the near pass adds the asteroids";
}

} // namespace
