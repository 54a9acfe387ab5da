// The terrain of a whole body is one closed surface in every frame: wherever two
// drawn patches meet, they meet vertex for vertex. Checked exactly, on the
// integer cell grid, over the triangles the land pass would draw: no vertex of
// one patch may sit inside the edge of another (a T-junction opens a crack as
// soon as the heights differ from a straight line), and a cell shared by two
// patches has one position.
#include "quadtree_body.h"

#include "scene/C3DCamera.h"
#include "terrain/PatchTriangles.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

Key keyOf(const Vector3i& c)
{
    return {c.x, c.y, c.z};
}

std::string describe(const NyQuadtree& p)
{
    std::ostringstream s;
    s << "face " << p.face << " level " << p.level << " centre (" << p.cells[NyQuadtree::centreVertex].x << ", "
      << p.cells[NyQuadtree::centreVertex].y << ", " << p.cells[NyQuadtree::centreVertex].z << ")";
    return s.str();
}

bool onBorder(int k)
{
    const int row = k / NyQuadtree::side, col = k % NyQuadtree::side;
    return row == 0 || col == 0 || row == NyQuadtree::side - 1 || col == NyQuadtree::side - 1;
}

bool sameBorder(int a, int b)
{
    const int last = NyQuadtree::side - 1;
    const int ra = a / NyQuadtree::side, ca = a % NyQuadtree::side;
    const int rb = b / NyQuadtree::side, cb = b % NyQuadtree::side;
    return (ra == rb && (ra == 0 || ra == last)) || (ca == cb && (ca == 0 || ca == last));
}

// What the land pass draws of one tree, as the border edges of its triangles
// (cells) and the body-frame position of every border vertex.
struct DrawnBorders {
    struct Segment {
        Vector3i a, b;
        const NyQuadtree* patch;
    };
    std::vector<Segment> segments;
    std::map<Key, std::pair<Vector3d, const NyQuadtree*>> vertices;
    std::vector<std::string> faults;

    void collect(const NyQuadtree& p)
    {
        int own = 0;
        for (int q = 0; q < 4; ++q) {
            if (p.children[q] && p.children[q]->visible)
                collect(*p.children[q]);
            else
                own |= 1 << q;
        }
        if (!own)
            return;
        const auto triangles = patch_triangles::list(own, p.neighbourMask(), false);
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            for (int e = 0; e < 3; ++e) {
                const int a = triangles[t + e], b = triangles[t + (e + 1) % 3];
                if (!onBorder(a) || !onBorder(b) || !sameBorder(a, b))
                    continue;
                segments.push_back({p.cells[a], p.cells[b], &p});
                for (int k : {a, b})
                    addVertex(p, k);
            }
        }
    }

    void addVertex(const NyQuadtree& p, int k)
    {
        const Vector3d where = p.positions[k] + p.localOrigin;
        const auto [it, added] = vertices.try_emplace(keyOf(p.cells[k]), where, &p);
        if (!added && (it->second.first - where).length() > 1e-6 * (1.0 + where.length()))
            faults.push_back("cell shared by " + describe(p) + " and " + describe(*it->second.second) +
                             " has two positions, " + std::to_string((it->second.first - where).length()) + " m apart");
    }

    // Every vertex lying strictly inside a drawn border edge of another patch.
    void findTJunctions()
    {
        std::map<Key, const Segment*> inside;
        for (const Segment& s : segments) {
            const Vector3i d = s.b - s.a;
            // Border edges are straight runs of the grid: the points a finer
            // neighbour could add lie at the binary subdivisions.
            for (int n = 1; n < 16; ++n) {
                if ((d.x * n) % 16 || (d.y * n) % 16 || (d.z * n) % 16)
                    continue;
                const Vector3i m{s.a.x + d.x * n / 16, s.a.y + d.y * n / 16, s.a.z + d.z * n / 16};
                inside.emplace(keyOf(m), &s);
            }
        }
        for (const auto& [cell, vertex] : vertices) {
            const auto hit = inside.find(cell);
            if (hit != inside.end() && hit->second->patch != vertex.second)
                faults.push_back("a vertex of " + describe(*vertex.second) + " sits inside an edge of " +
                                 describe(*hit->second->patch));
        }
    }
};

struct Flight {
    const char* name;
    Vector3d direction; // where over the body, from its centre
    Vector3d along; // the way the observer moves
    int quality;
};

class PatchSeams : public ::testing::TestWithParam<Flight> { };

TEST_P(PatchSeams, EveryFrameOfALowFlightIsOneClosedSurface)
{
    const Flight& flight = GetParam();
    QuadtreeTestBody body;
    std::array<std::unique_ptr<NyQuadtree>, 6> roots;
    for (int f = 0; f < 6; ++f)
        roots[f] = body.makeRoot(f);
    C3DCamera camera;
    camera.frame.quality = flight.quality;

    const Vector3d start = flight.direction.normalized();
    const Vector3d along = (flight.along - start * flight.along.dot(start)).normalized();
    // Down from 3 km to 20 m while crossing about 6 km of ground.
    const int frames = 60;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / (frames - 1);
        const Vector3d ground = (start + along * ((t - 0.5) * 6000.0 / body.radius)).normalized();
        const Vector3d eye = ground * (body.radius + 3000.0 * (1.0 - t) + 20.0 * t);
        const Vector3i cell = body.positionToCell(eye.x, eye.y, eye.z).cell;
        DrawnBorders drawn;
        for (auto& root : roots) {
            root->update(&camera, cell, 3);
            drawn.collect(*root);
        }
        drawn.findTJunctions();
        ASSERT_TRUE(drawn.faults.empty())
            << "frame " << i << ": " << drawn.faults.size() << " faults, first " << drawn.faults.front();
    }
}

const Flight kFlights[] = {
    {"MiddleOfAFace", {0.1, 0.2, 1.0}, {1.0, 0.3, 0.0}, 0},
    {"AcrossAnEdgeOfTheCube", {1.0, 0.2, 1.0}, {1.0, 0.0, -1.0}, 0},
    {"AlongAnEdgeOfTheCube", {1.0, 0.0, 1.0}, {0.0, 1.0, 0.0}, 2},
    {"OverACornerOfTheCube", {1.0, 1.0, 1.0}, {1.0, -1.0, 0.0}, 0},
    {"AcrossAnEdgeAtHighQuality", {-0.3, 1.0, 1.0}, {0.0, 1.0, -1.0}, 5},
};

INSTANTIATE_TEST_SUITE_P(Flights, PatchSeams, ::testing::ValuesIn(kFlights),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
