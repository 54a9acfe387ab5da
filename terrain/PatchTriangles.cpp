#include "terrain/PatchTriangles.h"

#include "terrain/TerrainSource.h"

#include <array>
#include <vector>

namespace patch_triangles {

namespace {

struct Offset {
    int x;
    int y;
};

// The wedge of edge 0 (the quadrant's first row), as column and row offsets
// from the quadrant centre: two fans of six around the centre.
constexpr Offset kEdge0Fans[12] = {
    {-1, -1}, {-2, -2}, {-1, -2}, {0, -2}, {0, -1}, {0, 0}, {1, -1}, {0, 0}, {0, -1}, {0, -2}, {1, -2}, {2, -2},
};

struct Table {
    // [coarseEdgesOnly][quadrants][splitMask]
    std::array<std::array<std::array<std::vector<std::uint8_t>, 16>, 16>, 2> lists;

    Table()
    {
        for (int only = 0; only < 2; ++only)
            for (int quadrants = 0; quadrants < 16; ++quadrants)
                for (int mask = 0; mask < 16; ++mask)
                    build(lists[only][quadrants][mask], quadrants, mask, only != 0);
    }

    static void build(std::vector<std::uint8_t>& out, int quadrants, int mask, bool coarseEdgesOnly)
    {
        for (int q = 0; q < 4; ++q) {
            if (!(quadrants & (1 << q)))
                continue;
            for (int e = 0; e < 4; ++e) {
                // Inner edges never meet a coarser neighbour: the half variant
                // of an inner edge is its full wedge.
                const bool half = !(mask & (1 << e)) && !isInnerEdge(q, e);
                if (coarseEdgesOnly && (mask & (1 << e)))
                    continue;
                const std::array<std::uint32_t, 12> fans = wedgeFan(q, e, half);
                for (int fan = 0; fan < 2; ++fan) {
                    const std::uint32_t* f = &fans[6 * fan];
                    for (int t = 1; t < 5; ++t) {
                        if (f[0] == f[t] || f[t] == f[t + 1] || f[0] == f[t + 1])
                            continue; // draws no pixel
                        out.push_back(static_cast<std::uint8_t>(f[0]));
                        out.push_back(static_cast<std::uint8_t>(f[t]));
                        out.push_back(static_cast<std::uint8_t>(f[t + 1]));
                    }
                }
            }
        }
    }
};

} // namespace

std::array<std::uint32_t, 12> wedgeFan(int quadrant, int edge, bool half)
{
    const int r0 = 4 * (quadrant / 2);
    const int c0 = 4 * (quadrant % 2);
    std::array<std::uint32_t, 12> fan{};
    for (int n = 0; n < 12; ++n) {
        Offset o = kEdge0Fans[n];
        // At half resolution the edge's odd vertices are skipped: the fans keep
        // six entries, and the repeated vertex gives an empty triangle.
        if (half && n == 2)
            o = {-2, -2};
        if (half && n == 10)
            o = {0, -2};
        for (int turn = 0; turn < edge; ++turn)
            o = {-o.y, o.x};
        fan[n] = static_cast<std::uint32_t>((r0 + 2 + o.y) * TerrainSource::patchSide + (c0 + 2 + o.x));
    }
    return fan;
}

bool isInnerEdge(int quadrant, int edge)
{
    // Edge e of a quadrant lies on the patch border when the quadrant touches
    // that border: edge 0 the first row, 1 the last column, 2 the last row,
    // 3 the first column.
    const bool top = quadrant / 2 == 0;
    const bool left = quadrant % 2 == 0;
    switch (edge) {
    case 0:
        return !top;
    case 1:
        return left;
    case 2:
        return top;
    default:
        return !left;
    }
}

std::vector<std::uint8_t> withAlpha(std::span<const std::uint8_t> list, std::span<const float> rgba)
{
    std::vector<std::uint8_t> kept;
    const auto shows = [&](std::uint8_t v) {
        const std::size_t a = 4 * std::size_t{v} + 3;
        return a >= rgba.size() || !(rgba[a] <= 0.0f);
    };
    for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
        if (shows(list[t]) || shows(list[t + 1]) || shows(list[t + 2]))
            kept.insert(kept.end(), list.begin() + static_cast<std::ptrdiff_t>(t),
                        list.begin() + static_cast<std::ptrdiff_t>(t + 3));
    }
    return kept;
}

std::span<const std::uint8_t> list(int quadrants, int splitMask, bool coarseEdgesOnly)
{
    static const Table table;
    const std::vector<std::uint8_t>& v = table.lists[coarseEdgesOnly ? 1 : 0][quadrants & 15][splitMask & 15];
    return {v.data(), v.size()};
}

} // namespace patch_triangles
