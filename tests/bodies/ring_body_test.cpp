// A ring read from its element: the grid, the pictures and their fallbacks,
// the colour and relief queries, the refinement of every segment by its
// distance from the observer (the rim within a pixel of its circle), and the
// rings a solar system refuses.
#include "bodies/NyRing.h"
#include "common/MessageCapture.h"
#include "objects/NyStaticObject.h"
#include "scene/C3DCamera.h"
#include "support/CImage.h"
#include "system/NySolarSystem.h"
#include "terrain/NyQuadtree.h"

#include <QDomDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

QDomElement parse(QDomDocument& doc, const QString& xml)
{
    doc.setContent(xml);
    return doc.documentElement();
}

std::unique_ptr<NyRing> readRing(const QString& xml)
{
    QDomDocument doc;
    auto ring = std::make_unique<NyRing>();
    ring->readConfig(parse(doc, xml));
    return ring;
}

const QString kSaturnRing = QStringLiteral(
    R"(<RING NAME="Test ring" CENTER="Saturn" RMIN="70000000" RMAX="140000000" HEIGHT="1000"
            AXIS_ANGLE="90" DAY_DURATION="10.5">
         <ASTEROID NAME="Rock" WIDTH="20" HEIGHT="10" DENSITY="0.5" MIN_H="-1000" MAX_H="1000"/>
         <PLANT NAME="Not in a ring" WIDTH="1" HEIGHT="1" DENSITY="1" MIN_H="0" MAX_H="1"/>
       </RING>)");

// Finest level reached anywhere below a patch.
int finestLevel(const NyQuadtree& node)
{
    int finest = node.level;
    for (const auto& child : node.children)
        if (child)
            finest = std::min(finest, finestLevel(*child));
    return finest;
}

// A picture of W × H RGBA texels given bottom row first.
void setPicture(NyRing& ring, int W, int H, GLenum format, std::initializer_list<unsigned char> bytes)
{
    ring.ringImage->release();
    ring.ringImage->clear();
    unsigned char* p = ring.ringImage->allocate(W, H, format);
    ASSERT_NE(p, nullptr);
    std::copy(bytes.begin(), bytes.end(), p);
}

TEST(RingBody, ReadsItsElementIntoASegmentedGrid)
{
    MessageCapture cap;
    const auto ring = readRing(kSaturnRing);
    ASSERT_TRUE(ring->isValid());
    EXPECT_EQ(ring->name, "Test ring");
    EXPECT_EQ(ring->centerName, "Saturn");
    EXPECT_DOUBLE_EQ(ring->dayDuration, 10.5);
    EXPECT_DOUBLE_EQ(ring->axisAngle, 90 * 0.017453292519943334);
    EXPECT_DOUBLE_EQ(ring->yearDuration, 0.0) << "a ring stays at its centre body";
    EXPECT_DOUBLE_EQ(ring->boundingRadius, 1.05 * 140000000);
    EXPECT_DOUBLE_EQ(ring->innerRadius, 70000000);
    EXPECT_DOUBLE_EQ(ring->outerRadius, 140000000);
    EXPECT_EQ(ring->segmentCount, 9);
    EXPECT_EQ(ring->faceResolution, 1 << 26);
    EXPECT_EQ(ring->reliefLevel, 13);

    for (int s = 0; s < NyRing::maxSegments; ++s) {
        if (s < ring->segmentCount) {
            ASSERT_TRUE(ring->segmentRoots[s]) << s;
            EXPECT_TRUE(ring->segmentRoots[s]->ready);
            EXPECT_EQ(ring->segmentRoots[s]->face, s);
            EXPECT_EQ(ring->segmentRoots[s]->level, 26);
            EXPECT_EQ(ring->segmentRoots[s]->owner, ring.get());
        } else {
            EXPECT_FALSE(ring->segmentRoots[s]) << s;
        }
    }
    EXPECT_EQ(ring->faceAxis1, Vector3i(1, 0, 0));
    EXPECT_EQ(ring->faceAxis2, Vector3i(0, 1, 0));

    // The root's corners span the segment: its first vertex at the inner edge
    // where the segment starts, its last at the outer edge where it ends.
    const NyQuadtree& root = *ring->segmentRoots[0];
    EXPECT_EQ(root.cells[0], Vector3i(-(1 << 25), -(1 << 25), 0));
    EXPECT_EQ(root.cells[80], Vector3i(1 << 25, 1 << 25, 0));

    // Only the ASTEROID child makes a kind.
    ASSERT_EQ(ring->surfaceObjects.size(), 1u);
    EXPECT_EQ(ring->surfaceObjects[0]->name, "Rock");
    EXPECT_TRUE(cap.contains("boundingRadius of Rock changed to: 10.000000"));
}

TEST(RingBody, MissingPicturesFallBackToProceduralOnes)
{
    MessageCapture cap;
    const auto ring = readRing(kSaturnRing);
    ASSERT_TRUE(ring->isValid());
    ASSERT_TRUE(ring->ringImage && ring->ringFineImage && ring->blackImage);
    EXPECT_EQ(ring->ringImage->width, 256);
    EXPECT_EQ(ring->ringImage->height, 32);
    EXPECT_EQ(ring->ringImage->format, GLenum(GL_RGBA));
    EXPECT_NE(ring->ringImage->pixels, nullptr) << "kept for the colour query and the asteroids";
    EXPECT_NE(ring->ringImage->textureId, 0u);
    EXPECT_EQ(ring->ringFineImage->width, 256);
    EXPECT_EQ(ring->ringFineImage->format, GLenum(GL_LUMINANCE));
    EXPECT_EQ(ring->heightfieldWidth, 256);
    EXPECT_EQ(ring->heightfieldHeight, 32);
    EXPECT_EQ(ring->heightfieldSize, 32);
    EXPECT_EQ(ring->heightfieldLevel, 3 + 26 - 5);
    // The test world has no black picture: its texture stays empty.
    EXPECT_EQ(ring->blackImage->textureId, 0u);

    // A named picture that cannot be read falls back the same way.
    const auto named =
        readRing(QString(kSaturnRing).replace("HEIGHT=\"1000\"", "HEIGHT=\"1000\" RINGTEX=\"nowhere/ring.bmp\""));
    EXPECT_EQ(named->ringImage->width, 256);
    EXPECT_EQ(named->ringImage->height, 32);
}

TEST(RingBody, ColourIsThePictureRepeatedInEverySegment)
{
    auto ring = readRing(kSaturnRing);
    const std::int32_t F = ring->faceResolution;
    const std::int32_t h = F / 2;
    // 4 × 2 texels, bottom row first: the width runs along the angle, the
    // height along the radius.
    setPicture(*ring, 4, 2, GL_RGBA, {0,   0,   0,   0,   255, 0,  0,  255, 0,  255, 0,  255, 0,  0,   255, 255,
                                      255, 255, 255, 255, 10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120});

    struct Case {
        const char* what;
        std::int32_t i, j;
        RGBA expected;
    } cases[] = {
        {"first texel", -h, -h, {0, 0, 0, 0}},
        {"second column", -h + F / 4, -h, {1, 0, 0, 1}},
        {"second row", -h + 3 * F / 4, 0, {90 / 255.f, 100 / 255.f, 110 / 255.f, 120 / 255.f}},
        // Halfway the smoothstep weight is exactly one half.
        {"between the first two columns", -h + F / 8, -h, {0.5f, 0, 0, 0.5f}},
        // Past the last column the first one follows.
        {"wrapped column", -h + 7 * F / 8, -h, {0, 0, 0.5f, 0.5f}},
        {"wrapped row", -h, h - F / 4, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        const RGBA got = ring->cellColour(0.0, c.i, c.j, 0);
        for (int n = 0; n < 4; ++n)
            EXPECT_NEAR(got[n], c.expected[n], 1e-6) << c.what << " channel " << n;
    }

    // Without alpha in the picture the ring is opaque; only its own texels are read.
    setPicture(*ring, 2, 1, GL_RGB, {255, 128, 0, 0, 0, 255});
    const RGBA rgb = ring->cellColour(0.0, -h, -h, 0);
    EXPECT_NEAR(rgb[0], 1.0f, 1e-6);
    EXPECT_NEAR(rgb[1], 128 / 255.f, 1e-6);
    EXPECT_NEAR(rgb[3], 1.0f, 1e-6);

    ring->ringImage.reset();
    const RGBA white = ring->cellColour(0.0, 5, 5, 0);
    EXPECT_EQ(white, (RGBA{1, 1, 1, 1})) << "no picture: white";
}

TEST(RingBody, ReliefOnlyBelowItsLevelAndWithinItsScale)
{
    const auto ring = readRing(kSaturnRing);
    ASSERT_EQ(ring->reliefLevel, 13);
    bool someRelief = false;
    for (std::int32_t i = -40; i < 40; i += 3) {
        for (std::int32_t j : {-1000, 0, 77}) {
            EXPECT_EQ(ring->cellHeight(i, j, 0, 13, 55.0), 0.0);
            EXPECT_EQ(ring->cellHeight(i, j, 0, 20, 55.0), 0.0);
            const double fine = ring->cellHeight(i, j, 0, 5, 0.0);
            EXPECT_LE(std::fabs(fine), 32.0) << "at level 5 the relief is at most 2^5";
            const double coarse = ring->cellHeight(i, j, 0, 12, 0.0);
            EXPECT_LE(std::fabs(coarse), 1000.0) << "never more than HEIGHT";
            someRelief = someRelief || fine != 0.0;
        }
    }
    EXPECT_TRUE(someRelief);
}

TEST(RingBody, EverySegmentSeesTheObserverAtItsDistanceAcrossSegmentZero)
{
    const auto ring = readRing(kSaturnRing);
    const std::int32_t F = ring->faceResolution;
    const std::int32_t n = ring->segmentCount;
    const Vector3i cell(-F / 2 + 10, 3, 0);
    // Neighbours, across segment 0 too, see the observer exactly one segment
    // along: their shared edges must agree on how far it is.
    struct Case {
        std::int32_t observerSegment, segment, ahead;
    } neighbours[] = {{0, 0, 0}, {0, 1, -1}, {0, 8, 1}, {8, 0, -1}, {8, 7, 1}, {4, 3, 1}, {4, 5, -1}};
    for (const Case& c : neighbours) {
        const NyRing::SegmentTarget t = ring->segmentTarget(c.segment, c.observerSegment, cell, 5);
        EXPECT_EQ(t.cell, Vector3i(cell.x + c.ahead * F, 3, 0))
            << "observer in " << c.observerSegment << ", segment " << c.segment;
        EXPECT_EQ(t.level, 5);
    }
    // Farther round, the short way, the observer stands as far along the grid
    // as the straight line between the segments' middles is long.
    const double middle = 0.5 * (ring->innerRadius + ring->outerRadius);
    const double cellLength = 2.0 * 3.141592653589793 * middle / (double(F) * n);
    for (const Case& c : {Case{0, 4, -4}, Case{0, 5, 4}, Case{4, 0, 4}, Case{8, 2, -3}, Case{1, 7, 3}}) {
        const NyRing::SegmentTarget t = ring->segmentTarget(c.segment, c.observerSegment, cell, 5);
        const double straight = 2.0 * middle * std::sin(3.141592653589793 * std::abs(c.ahead) / n);
        EXPECT_NEAR(std::abs(t.cell.x - cell.x) * cellLength, straight, 1e-6 * straight)
            << "observer in " << c.observerSegment << ", segment " << c.segment;
        EXPECT_EQ((t.cell.x - cell.x) > 0, c.ahead > 0);
        EXPECT_EQ(t.cell.y, cell.y);
        EXPECT_EQ(t.level, 5);
    }

    // In a real update: an observer 2 m past the start of segment 0, 10 m above
    // the band. The last segment's end is as near as its own segment's start.
    C3DCamera camera;
    const double R = 105000000.0;
    camera.position = Vector3d(-2.0, 10.0, -R);
    for (int n = 0; n < 3; ++n)
        ring->update(&camera);
    EXPECT_EQ(ring->targetLevel, 3);
    EXPECT_EQ(finestLevel(*ring->segmentRoots[0]), 3);
    EXPECT_EQ(finestLevel(*ring->segmentRoots[8]), 3);
    EXPECT_GT(finestLevel(*ring->segmentRoots[1]), 20) << "the far end of segment 1 stays coarse";
    // The ring bends back towards the observer behind it: segments 7 and 6
    // (whose ends lie one and two segments away) refine a little, by their
    // straight distance; those round the far side stay whole.
    for (int s : {6, 7}) {
        EXPECT_GT(ring->segmentRoots[s]->patchCount(), 1u) << "segment " << s;
        EXPECT_GT(finestLevel(*ring->segmentRoots[s]), 20) << "segment " << s;
    }
    for (int s = 2; s < 6; ++s)
        EXPECT_EQ(ring->segmentRoots[s]->patchCount(), 1u) << "segment " << s << " keeps its root only";
    EXPECT_NEAR(ring->distanceTo(&camera), 10.0, 1e-6);
}

// Largest angle, seen from `eye`, between the ring's outer edge and the chords
// that draw it, over every quadrant a patch draws itself (those without a
// child). An edge drawn towards a coarser neighbour skips every other vertex.
double worstEdgeError(NyRing& ring, const Vector3d& eye)
{
    const std::int32_t F = ring.faceResolution;
    const double R = ring.outerRadius;
    double worst = 0.0;
    auto angleBetween = [&](const Vector3d& a, const Vector3d& b) {
        const double c = (a - eye).normalized().dot((b - eye).normalized());
        return std::acos(std::clamp(c, -1.0, 1.0));
    };
    // The four edges of a patch as vertex numbers: row 0, column 8, row 8, column 0.
    auto edgeVertex = [](int e, int n) { return e == 0 ? n : e == 1 ? 9 * n + 8 : e == 2 ? 72 + n : 9 * n; };
    auto walk = [&](auto&& self, const NyQuadtree& node, std::int32_t segment) -> void {
        for (int e = 0; e < 4; ++e) {
            if (node.cells[edgeVertex(e, 0)].y != F / 2 || node.cells[edgeVertex(e, 8)].y != F / 2)
                continue;
            const int step = node.edgeSplit(e) ? 1 : 2;
            for (int n = 0; n < 8; n += step) {
                // The quadrant this stretch of edge belongs to, by its row and column halves.
                const int k = edgeVertex(e, n + step / 2);
                const int q = (k / 9 >= 4 && e != 0 ? 2 : 0) + (k % 9 >= 4 && e != 3 ? 1 : 0);
                if (node.children[q])
                    continue;
                const Vector3i a = node.cells[edgeVertex(e, n)], b = node.cells[edgeVertex(e, n + step)];
                const Vector3d pa = ring.cellToPosition(a.x, a.y, 0, segment, 0.0);
                const Vector3d pb = ring.cellToPosition(b.x, b.y, 0, segment, 0.0);
                // The arc's middle lies on the bisector of its ends, on the circle.
                const Vector3d arc = (pa + pb).normalized() * R;
                worst = std::max(worst, angleBetween(arc, (pa + pb) * 0.5));
            }
        }
        for (const auto& child : node.children)
            if (child)
                self(self, *child, segment);
    };
    for (std::int32_t s = 0; s < ring.segmentCount; ++s)
        walk(walk, *ring.segmentRoots[s], s);
    return worst;
}

// Seen from near the band, from across it and from far away, at the lowest
// quality, the outer edge never strays a pixel from its circle on a full-HD
// screen (1080 pixels high): near the observer the patches refine, segments
// farther round the ring refine by their own distance instead of staying
// whole, and the rim is drawn at the patches' full resolution.
TEST(RingBody, OuterEdgeStaysWithinAPixelOfItsCircle)
{
    const auto ring = readRing(kSaturnRing);
    const double R = ring->outerRadius;
    struct Case {
        const char* where;
        double outside, above; // metres beyond the outer edge and above the band
        double degrees; // where round the ring, from +Z towards +X
    } cases[] = {
        {"just over the edge", -1000.0, 300.0, 0.0},        {"100 km out, 50 km up", 1.0e5, 5.0e4, 17.0},
        {"2 000 km out, 8 000 km up", 2.0e6, 8.0e6, 100.0}, {"20 000 km up over the band", -2.0e7, 2.0e7, 200.0},
        {"a ring radius up", -1.0e7, 1.4e8, 250.0},         {"three ring radii away", 2.8e8, 1.0e8, 300.0},
    };
    C3DCamera camera;
    const double pixel = camera.fovY * 3.141592653589793 / 180.0 / 1080.0;
    for (const Case& c : cases) {
        const double phi = c.degrees * 3.141592653589793 / 180.0;
        const double rho = R + c.outside;
        camera.position = Vector3d(rho * std::sin(phi), c.above, rho * std::cos(phi));
        for (int n = 0; n < 4; ++n)
            ring->update(&camera);
        EXPECT_LT(worstEdgeError(*ring, camera.position) / pixel, 1.0) << c.where;
    }
}

struct InvalidCase {
    const char* attributes;
    const char* warning;
};

class RingRefused : public ::testing::TestWithParam<InvalidCase> { };

TEST_P(RingRefused, WarnsAndStaysOutOfTheSystem)
{
    const InvalidCase& c = GetParam();
    const QString xml = QString(R"(<SOLARSYSTEM NAME="S">
        <PLANET NAME="Giant" TYPE="GAS" RADIUS="60000000" HEIGHT="0" ORBIT="0" YEAR_DURATION="0"/>
        <RING NAME="Bad" CENTER="Giant" %1/>
        <RING NAME="Good" CENTER="Giant" RMIN="7e7" RMAX="9e7" HEIGHT="100"/>
      </SOLARSYSTEM>)")
                            .arg(QString::fromLatin1(c.attributes));
    QDomDocument doc;
    MessageCapture cap;
    NySolarSystem system;
    system.buildFromConfig(parse(doc, xml));
    EXPECT_TRUE(cap.containsPart(std::string("<RING>: ") + c.warning)) << c.attributes;
    EXPECT_EQ(system.findBody("Bad"), nullptr);
    ASSERT_NE(system.findBody("Good"), nullptr);
    EXPECT_NE(dynamic_cast<NyRing*>(system.findBody("Good")), nullptr);
    EXPECT_EQ(system.children.size(), 2u);

    // Read on its own, the ring keeps no surface and answers harmlessly.
    NyRing alone;
    alone.readConfig(parse(doc, QString("<RING NAME=\"Bad\" %1/>").arg(QString::fromLatin1(c.attributes))));
    EXPECT_FALSE(alone.isValid());
    EXPECT_FALSE(alone.segmentRoots[0]);
    C3DCamera camera;
    alone.update(&camera);
    alone.draw(&camera);
    EXPECT_EQ(alone.drawCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rings, RingRefused,
    ::testing::Values(
        InvalidCase{R"(RMAX="2e8" HEIGHT="10")", "Ring Bad skipped: RMIN is missing or not a number"},
        InvalidCase{R"(RMIN="1e8" HEIGHT="10")", "Ring Bad skipped: RMAX is missing or not a number"},
        InvalidCase{R"(RMIN="1e8" RMAX="2e8")", "Ring Bad skipped: HEIGHT is missing or not a number"},
        InvalidCase{R"(RMIN="1e8" RMAX="wide" HEIGHT="10")", "Ring Bad skipped: RMAX is missing or not a number"},
        InvalidCase{R"(RMIN="1e8" RMAX="inf" HEIGHT="10")", "Ring Bad skipped: RMAX is missing or not a number"},
        InvalidCase{R"(RMIN="1e8" RMAX="1e8" HEIGHT="10")",
                    "Ring Bad skipped: RMAX (100000000.000000) must be greater than RMIN (100000000.000000)"},
        InvalidCase{R"(RMIN="-1" RMAX="1e8" HEIGHT="10")", "Ring Bad skipped: RMIN (-1.000000) must not be negative"},
        InvalidCase{R"(RMIN="1e8" RMAX="2e8" HEIGHT="0")",
                    "Ring Bad skipped: HEIGHT (0.000000) must be greater than 0"},
        InvalidCase{R"(RMIN="1e8" RMAX="2e8" HEIGHT="-5")",
                    "Ring Bad skipped: HEIGHT (-5.000000) must be greater than 0"},
        InvalidCase{R"(RMIN="2e8" RMAX="1e8" HEIGHT="10")",
                    "Ring Bad skipped: RMAX (100000000.000000) must be greater than RMIN (200000000.000000)"}));

} // namespace
