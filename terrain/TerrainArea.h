#pragma once
// One rectangular grid of elevation samples with its geographic bounds: what a
// USGS DEM file, a BT file or a grey-scale height picture becomes. The planet's
// height query blends between samples of the first area that contains a cell.
//
// Samples are stored column-major: sample (c, r) is element c * rows + r, a whole
// south-to-north profile after another, the order both file formats use.
#include "support/CImage.h"
#include "terrain/utmTools.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CImage;

// A height in a 32-bit float; values beyond the float range saturate.
float toFloatHeight(double value);

class TerrainArea {
public:
    // Value of a sample that no file supplied.
    static constexpr double noData = -30000.0;

    TerrainArea() = default;
    ~TerrainArea() = default;
    TerrainArea(const TerrainArea&) = delete;
    TerrainArea& operator=(const TerrainArea&) = delete;
    TerrainArea(TerrainArea&&) = default;
    TerrainArea& operator=(TerrainArea&&) = default;

    bool isUTM = false;
    std::int16_t utmZone = 0; // negative: southern hemisphere; -1 for geographic DEM files
    double left = 0.0; // extents in the file's own units (UTM metres or degrees)
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double yResolution = 0.0; // DEM files only
    double zResolution = 0.0; // DEM files only
    // Corners south-west, north-west, north-east, south-east as (longitude, latitude) in degrees.
    std::array<std::pair<double, double>, 4> corners{};
    // The same corners in whole UTM metres (easting, northing), for UTM areas.
    std::array<std::pair<std::int32_t, std::int32_t>, 4> utmCorners{};
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    std::int32_t level = 0; // patch level from which the area supplies heights
    ImagePtr picture; // colour picture, may be null
    std::int32_t columns = 0; // profiles from west to east
    std::int32_t rows = 0; // samples per profile, south to north
    std::string name;
    bool floatSamples = false; // 32-bit floats, else 16-bit signed integers
    std::vector<std::int16_t> samples16;
    std::vector<float> samples32;

    // The ellipsoid of the file's datum (UTM areas): Clarke 1866 unless the file
    // names another (NAD83 and WGS84: GRS 80; WGS72: its own).
    double ellipsoidMajor = clarke1866Major;
    double ellipsoidMinor = clarke1866Minor;
    // Where the samples lie in the file's own units: sample (c, r) at
    // (gridWest + c * gridStepX, gridSouth + r * gridStepY). Set by the readers
    // for UTM grids, which the height query projects into.
    double gridWest = 0.0;
    double gridSouth = 0.0;
    double gridStepX = 0.0;
    double gridStepY = 0.0;
    // The area's own UTM set (zone and ellipsoid), made by cornersToDegrees.
    UtmProjection utm;
    // The box of a UTM grid's outline in degrees (see boxContains).
    bool outlineKnown = false;
    double outlineWest = 0.0;
    double outlineEast = 0.0;
    double outlineSouth = 0.0;
    double outlineNorth = 0.0;

    static constexpr double clarke1866Major = 6378206.4;
    static constexpr double clarke1866Minor = 6356583.8;
    static constexpr double grs80Major = 6378137.0;
    static constexpr double grs80Minor = 6356752.314140356;
    static constexpr double wgs72Major = 6378135.0;
    static constexpr double wgs72Minor = 6356750.520016094; // flattening 1 / 298.26
    // The datums the file headers name.
    enum class Datum { Nad27, Wgs72, Wgs84, Nad83, Unknown };
    // The ellipsoid of a datum; an unknown one keeps Clarke 1866.
    void setEllipsoidForDatum(Datum datum);

    // Storage of the kind `floatSamples` asks for, every sample set to noData.
    // Refuses (with a warning, storage left empty) a grid without samples or one
    // above sampleLimit(), which only a damaged header asks for.
    bool allocate();
    bool hasSamples() const;

    // Both setters ignore positions outside the grid.
    // Float storage takes the value as a 16-bit integer first, like integer storage.
    void setFromInteger(int column, int row, std::int32_t value);
    // Integer storage keeps the value truncated toward zero, wrapped to 16 bits.
    void setFromFloat(int column, int row, double value);
    // noData for positions outside the grid.
    double sample(int column, int row) const;
    std::pair<int, int> size() const { return {columns, rows}; }

    // Over the samples that hold heights (voids, still noData, do not count).
    void computeMinMax();

    // Voids (samples still noData) take the height of the nearest sample that
    // has one, up to `reach` samples away; farther ones stay void and leave the
    // point to the planet's own height. Returns how many were filled; `left`
    // receives how many stayed void.
    std::size_t fillVoids(int reach, std::size_t* left = nullptr);
    std::size_t countVoids() const;

    // Fractional grid position (u along columns, v along rows) of a point in
    // degrees: UTM grids project it with their zone and ellipsoid, other grids
    // stretch their bounds. False when the projection fails.
    bool gridPosition(double longitude, double latitude, double& u, double& v) const;
    // The height at a point (degrees), a Catmull-Rom blend of the 4 × 4
    // samples around it (through every sample, with a continuous slope); NaN
    // where the point lies off the grid (beyond half a step from its outer
    // samples) or next to a void, which leaves it to the next area or the
    // planet's relief. Samples beyond the grid's edge continue its slope.
    double heightAt(double longitude, double latitude) const;

    // Whether the point (degrees) may lie on the area's grid: a box that holds
    // it. Geographic grids: their bounds, give or take rounding (samples on the
    // edge are on the grid). UTM grids are no longitude/latitude rectangle:
    // the box of their projected outline (half a step beyond the outer
    // samples, as far as heightAt answers), which cornersToDegrees sets once
    // the grid's placement is known; until then, their bounds. heightAt
    // decides within the box.
    bool boxContains(double longitude, double latitude) const;
    // The longitude (degrees) a whole turn up or down where the area's bounds
    // run past 180 degrees (a grid across the antimeridian), else as it is.
    double onArea(double longitude) const;

    // Corners from the extents: whole UTM metres for UTM areas, else degrees.
    void cornersFromExtents();
    // UTM areas: fill `corners` from `utmCorners` on the area's ellipsoid and
    // set up `utm`. False (corners untouched) for a zone outside 1 ... 60.
    bool cornersToDegrees();
    // Extents as the bounding box of the corners.
    void extentsFromCorners();

    // Geographic bounds used by the height query, in degrees.
    double west() const { return corners[0].first; }
    double east() const { return corners[2].first; }
    double south() const { return corners[0].second; }
    double north() const { return corners[2].second; }

    // Largest grid the readers accept (columns x rows). Generous for real data;
    // fuzzing lowers it to keep every input fast.
    static std::size_t sampleLimit();
    static void setSampleLimit(std::size_t limit);

private:
    void findOutline();
    // A longitude of the inverse projection (radians) in degrees, within half
    // a turn of the central meridian.
    double besideCentralMeridian(double longitude) const;
    std::size_t indexOf(int column, int row) const;
    bool inGrid(int column, int row) const;
};

// Truncation toward zero into 32 bits, saturating instead of overflowing; NaN gives 0.
std::int32_t truncToInt32(double value);
