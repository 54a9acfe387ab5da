/*
 * Defines the shared blend tables and the body's ownership: construction creates the placeholder
 * object, destruction deletes it and every declared surface kind.
 */
#include "terrain/TerrainBody.h"

#include "objects/NyStaticObject.h"
#include "scene/C3DCamera.h"

std::array<std::vector<float>, 16> TerrainBody::blendColours;
std::array<std::vector<std::uint8_t>, 256> TerrainBody::blendTriangles;

TerrainBody::TerrainBody()
    : emptyObject(new NyStaticObject)
{
}

TerrainBody::~TerrainBody()
{
    for (NyStaticObject* kind : surfaceObjects)
        delete kind;
    delete emptyObject;
}

PatchLook TerrainBody::patchLook(std::int32_t) const
{
    return {};
}

double TerrainBody::cameraAltitude(C3DCamera* camera)
{
    // Without a camera the altitude is 0.
    return camera ? distanceTo(camera) : 0.0;
}
