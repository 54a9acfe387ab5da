#include "terrain/PatchTriangles.h"

#include "bodies/LODObject.h"

#include <array>
#include <vector>

namespace patch_triangles {

namespace {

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
                const bool half = !(mask & (1 << e)) && !LODObject::isInnerEdge(q, e);
                if (coarseEdgesOnly && (mask & (1 << e)))
                    continue;
                const std::array<std::uint32_t, 12> fans = LODObject::makeWedgeFan(q, e, half);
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

std::span<const std::uint8_t> list(int quadrants, int splitMask, bool coarseEdgesOnly)
{
    static const Table table;
    const std::vector<std::uint8_t>& v = table.lists[coarseEdgesOnly ? 1 : 0][quadrants & 15][splitMask & 15];
    return {v.data(), v.size()};
}

} // namespace patch_triangles
