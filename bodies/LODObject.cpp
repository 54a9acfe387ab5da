/*
 * Builds and frees the patch resources every terrain body shares, counted by liveCount: the first
 * body constructed turns 16 blend pictures into per-vertex alpha colours and per-quadrant triangle
 * lists and fills the 32 wedge-fan pointers, and the last body destroyed releases them all.
 * wedgeFans and the blend data are valid only while at least one body lives. It also picks a
 * body's coarsest patch level from the observer's distance and field of view, and sets the plain
 * surface material.
 */
#include "bodies/LODObject.h"

#include "objects/NyStaticObject.h"
#include "scene/C3DCamera.h"
#include "support/CImage.h"
#include "terrain/PatchTriangles.h"
#include "support/MathConstants.h"

#include <QtGlobal>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <memory>

std::array<const std::uint32_t*, 32> LODObject::wedgeFans{};
int LODObject::liveCount = 0;

namespace {

// Storage behind wedgeFans: one list per distinct entry. The inner-edge
// entries of wedgeFans point into the same list as their full variant, so
// freeing the storage frees every list exactly once.
std::vector<std::array<std::uint32_t, 12>> wedgeFanStorage;

} // namespace

LODObject::LODObject()
{
    boundingRadius = 0.0;
    drawCount = 0;
    ++liveCount;
    char buffer[32];
    // Numbers follow the live count, so after a body is destroyed a later one can get a name
    // already used.
    std::snprintf(buffer, sizeof buffer, "unknown%d", liveCount);
    name = buffer;
    if (liveCount == 1)
        buildSharedResources();
}

LODObject::~LODObject()
{
    --liveCount;
    if (liveCount == 0)
        freeSharedResources();
}

std::array<std::uint32_t, 12> LODObject::makeWedgeFan(int quadrant, int edge, bool half)
{
    return patch_triangles::wedgeFan(quadrant, edge, half);
}

bool LODObject::isInnerEdge(int quadrant, int edge)
{
    return patch_triangles::isInnerEdge(quadrant, edge);
}

void LODObject::buildSharedResources()
{
    // Picture k owns 16 triangle lists, one per q, at 16k + q, so blendTriangles holds 256
    // entries.
    for (int k = 0; k < 16; ++k) {
        char path[64];
        std::snprintf(path, sizeof path, "Data/blend/blend%02d.bmp", k);
        CImage picture;
        picture.clear();
        bool loaded = picture.load(path, false);
        const int bytesPerPixel = static_cast<int>(picture.bitsPerPixel / 8);
        // The pictures are read as 9 × 9 whatever their width; one with fewer
        // pixels than a patch has vertices counts as missing rather than being
        // read past its end.
        if (loaded &&
            (!picture.pixels || bytesPerPixel < 1 ||
             static_cast<long long>(picture.width) * picture.height < patchVertices))
            loaded = false;
        if (!loaded)
            qWarning("Could not open texture file %s", path);

        std::vector<float>& colours = blendColours[k];
        // Vertices start opaque white, and only alpha is taken from the picture, so a missing
        // picture leaves every vertex fully opaque.
        colours.assign(patchVertices * 4, 1.0f);
        if (loaded) {
            for (std::size_t v = 0; v < std::size_t{patchVertices}; ++v) {
                // Only the first byte of each pixel is read; dividing by 256 maps 255 to about
                // 0.996.
                const float alpha = picture.pixels[v * static_cast<std::size_t>(bytesPerPixel)] / 256.0f;
                colours[v * 4 + 3] = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
            }
        }
        picture.release();
        for (int q = 0; q < 16; ++q)
            blendTriangles[static_cast<std::size_t>(16 * k + q)] =
                patch_triangles::withAlpha(patch_triangles::list(q, k, false), colours);
    }

    wedgeFanStorage.clear();
    // The pointers taken after each push_back stay valid only because the vector never
    // reallocates: 16 full lists plus at most 16 half lists fit in the 32 reserved.
    wedgeFanStorage.reserve(32);
    for (int q = 0; q < 4; ++q) {
        for (int e = 0; e < 4; ++e) {
            wedgeFanStorage.push_back(makeWedgeFan(q, e, false));
            const std::uint32_t* full = wedgeFanStorage.back().data();
            // For example, quadrant 1, edge 2 puts its full list at 12 and its half list at 13.
            wedgeFans[q * 8 + 2 * e] = full;
            if (isInnerEdge(q, e)) {
                wedgeFans[q * 8 + 2 * e + 1] = full;
            } else {
                wedgeFanStorage.push_back(makeWedgeFan(q, e, true));
                wedgeFans[q * 8 + 2 * e + 1] = wedgeFanStorage.back().data();
            }
        }
    }
}

void LODObject::freeSharedResources()
{
    // The pointers are cleared before the lists they point into go.
    wedgeFans.fill(nullptr);
    wedgeFanStorage.clear();
    wedgeFanStorage.shrink_to_fit();
    for (std::vector<float>& colours : blendColours) {
        colours.clear();
        colours.shrink_to_fit();
    }
    for (std::vector<std::uint8_t>& triangles : blendTriangles) {
        triangles.clear();
        triangles.shrink_to_fit();
    }
}

std::int32_t LODObject::lodMin(C3DCamera* observer)
{
    const double d = std::fabs(distanceTo(observer));
    // x is a tenth of the visible height at distance d, in cells: with fovY 90, d 1000 and
    // cellSize 1, tan 45° is 1 and x is 200.
    double x = 2.0 * 0.1 * std::tan(observer->fovY * math::pi / 360.0) * d / cellSize;
    // The order matters for tiny bodies whose face is narrower than a patch:
    // the face size wins.
    if (!(x >= patchSize))
        x = patchSize;
    if (x > faceResolution)
        x = faceResolution;
    if (!(x >= 1.0))
        return 0;
    auto t = static_cast<std::uint32_t>(x);
    std::int32_t level = 0;
    // Floor of log2 of the truncated x: 200 gives level 7.
    while (t > 1) {
        t >>= 1;
        ++level;
    }
    return level;
}

void LODObject::useSurfaceMaterial()
{
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT, GL_EMISSION, black);
    glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
}
