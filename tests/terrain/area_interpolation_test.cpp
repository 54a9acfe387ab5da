// Heights between a terrain area's samples: through every sample, with the
// slope carried through it (no terraces), voids and the grid's edge handled.
#include "terrain/TerrainArea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A geographic area over 0 ... n-1 degrees both ways, one sample per degree,
// heights from a function of (column, row).
std::unique_ptr<TerrainArea> gridArea(int n, const std::function<double(int, int)>& height)
{
    auto area = std::make_unique<TerrainArea>();
    area->corners[0] = {0.0, 0.0};
    area->corners[1] = {0.0, n - 1.0};
    area->corners[2] = {n - 1.0, n - 1.0};
    area->corners[3] = {n - 1.0, 0.0};
    area->columns = area->rows = n;
    area->floatSamples = true;
    EXPECT_TRUE(area->allocate());
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r)
            area->setFromFloat(c, r, height(c, r));
    return area;
}

TEST(AreaInterpolation, PassesThroughSamplesAndKeepsAnEvenSlopeEven)
{
    // An even slope, rising 100 m per sample eastwards and 10 m northwards:
    // anywhere in the grid, edges included, the height is exactly on it.
    const auto area = gridArea(5, [](int c, int r) { return 100.0 * c + 10.0 * r; });
    const struct {
        double longitude, latitude;
    } places[] = {{0.0, 0.0}, {2.0, 3.0}, {0.25, 0.5}, {1.25, 2.75}, {3.9, 3.95}, {4.0, 4.0}, {3.5, 0.1}};
    for (const auto& p : places)
        EXPECT_NEAR(area->heightAt(p.longitude, p.latitude), 100.0 * p.longitude + 10.0 * p.latitude, 1e-9)
            << p.longitude << ", " << p.latitude;
}

TEST(AreaInterpolation, NoTerraceAtASample)
{
    // A ridge: the slope just before a sample and just after it match, so
    // the ground does not flatten into a step at every sample.
    const auto area = gridArea(6, [](int c, int) { return 50.0 * c * c; });
    const double h = 1e-3;
    for (const double at : {1.0, 2.0, 3.0}) {
        const double before = (area->heightAt(at, 2.0) - area->heightAt(at - h, 2.0)) / h;
        const double after = (area->heightAt(at + h, 2.0) - area->heightAt(at, 2.0)) / h;
        EXPECT_GT(before, 10.0) << at; // smoothstep weights would give about 0 here
        EXPECT_NEAR(before, after, 1.0) << at;
    }
}

TEST(AreaInterpolation, VoidsNextToThePointLeaveItOutsideOnesDoNot)
{
    const auto area = gridArea(6, [](int c, int r) { return 100.0 * c + 10.0 * r; });
    area->setFromFloat(3, 3, TerrainArea::noData);
    // Next to the void: no height.
    EXPECT_TRUE(std::isnan(area->heightAt(2.5, 2.5)));
    EXPECT_TRUE(std::isnan(area->heightAt(3.0, 3.5)));
    // On a sample beside it the void has no say.
    EXPECT_NEAR(area->heightAt(2.0, 3.0), 230.0, 1e-9);
    // One sample farther, the void is in the outer ring only: the slope goes on.
    EXPECT_NEAR(area->heightAt(1.5, 1.5), 165.0, 1e-9);
    EXPECT_NEAR(area->heightAt(4.5, 1.5), 465.0, 1e-9);
}

} // namespace
