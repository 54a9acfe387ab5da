#pragma once
// Reading a planet's DEM element into a terrain area and its marker.
//
// The element names an elevation file (USGS DEM, BT, or a grey-scale picture with
// explicit bounds) and optionally a colour picture and a name. The file is read,
// geolocated, its heights post-processed (coast lowering) and the patch level
// from which it supplies heights is fixed. Every area also gets a marker object on
// the planet's surface that the destination list offers as a warp target.
#include "scene/Vector3d.h"
#include "terrain/TerrainArea.h"

#include <QDomElement>

#include <cstdint>
#include <memory>

class C3DBase;

// What the area reading needs to know about the planet it belongs to.
struct TerrainAreaPlanet {
    std::int32_t faceResolution = 0; // grid cells along one side of a cube face
    double radius = 0.0; // sea-level radius, metres
    double reliefHeight = 0.0; // relief scale, metres
};

// The result of one DEM element. Both are null when the element gave no usable
// area (no FILENAME, or a file without samples or bounds); the reasons have been
// warned about. The marker's parent is the planet; the caller appends the marker
// to the planet's children and the area to its areas.
struct LoadedTerrainArea {
    std::unique_ptr<TerrainArea> area;
    std::unique_ptr<C3DBase> marker;
};

LoadedTerrainArea readTerrainArea(C3DBase* planet, const TerrainAreaPlanet& info, const QDomElement& element);

// The pieces of the post-processing, also used on their own by tools and tests.

// log2 of the grid cells per sample: floor(log2 faceResolution) minus floor(log2
// of the samples per 90 degrees of longitude). Negative for data finer than the
// planet's grid.
std::int32_t areaSampleLevel(const TerrainArea& area, std::int32_t faceResolution);
// Pushes ground at and just below sea level (-50 < h <= 0) under water by
// min(2^level / 2, 50) metres; no-data samples are far below and stay.
void lowerCoast(TerrainArea& area, std::int32_t sampleLevel);
// The patch level from which the area is used: coarse data only for fine patches,
// fine data (sample level at most 6) for every level.
std::int32_t areaPatchLevel(std::int32_t sampleLevel);
// Marker position in the planet's frame at the centre of the area's bounds, at
// distance `distance` from the planet's centre (+y the pole, longitude 0 towards
// +z, longitude 90 degrees towards +x).
Vector3d areaMarkerPosition(const TerrainArea& area, double distance);
