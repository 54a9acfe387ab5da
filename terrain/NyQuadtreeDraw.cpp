// Drawing of terrain patches: the land pass, the sea pass and the walk that
// draws the surface objects standing on the patches.
#include "terrain/NyQuadtree.h"

#include "terrain/PatchObjects.h"
#include "scene/C3DCamera.h"
#include "scene/Modelview.h"
#include "support/GLExtensions.h"
#include "support/GLState.h"
#include "terrain/PatchTriangles.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void bindUnit(int unit, GLuint texture)
{
    glx::activeTexture(GL_TEXTURE0_ARB + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void setTexCoordArray(int unit, const float* coords)
{
    glx::clientActiveTexture(GL_TEXTURE0_ARB + unit);
    if (coords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void releaseArrays()
{
    for (int unit = 2; unit >= 0; --unit)
        setTexCoordArray(unit, nullptr);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}


void loadPatchMatrix(const NyQuadtree& patch, C3DCamera* camera)
{
    glPushMatrix();
    if (camera)
        glLoadMatrixd(modelviewFor(patch, *camera).data());
}

} // namespace

void NyQuadtree::uploadVertices()
{
    // Floats are what the rasteriser works in: positions of the fine levels are
    // already small (relative to the local origin), and the coarse ones are
    // rounded exactly as the driver rounded the doubles it used to be given.
    std::array<float, vertexCount * kFloatsPerVertex + vertexCount * 3> data{};
    for (int k = 0; k < vertexCount; ++k) {
        float* v = &data[static_cast<std::size_t>(k) * kFloatsPerVertex];
        v[0] = static_cast<float>(positions[k].x);
        v[1] = static_cast<float>(positions[k].y);
        v[2] = static_cast<float>(positions[k].z);
        std::copy_n(&normals[3 * k], 3, v + 3);
        std::copy_n(&texCoords0[2 * k], 2, v + 6);
        std::copy_n(&texCoords1[2 * k], 2, v + 8);
        std::copy_n(&texCoords2[2 * k], 2, v + 10);
        std::copy_n(&colours[4 * k], 4, v + 12);
    }
    std::size_t floats = static_cast<std::size_t>(vertexCount) * kFloatsPerVertex;
    if (skirtPositions) {
        for (int k = 0; k < vertexCount; ++k) {
            const Vector3d& p = (*skirtPositions)[k];
            data[floats + 3 * k] = static_cast<float>(p.x);
            data[floats + 3 * k + 1] = static_cast<float>(p.y);
            data[floats + 3 * k + 2] = static_cast<float>(p.z);
        }
        floats += vertexCount * 3;
    }
    vertexBuffer.upload(data.data(), floats * sizeof(float));
}

void NyQuadtree::bindArrays(bool withNormals, Colours colourSource, const float* clientColours)
{
    if (!vertexBuffer.bind())
        uploadVertices();
    constexpr GLsizei stride = kFloatsPerVertex * sizeof(float);
    const auto at = [](int floats) {
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(floats) * sizeof(float));
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, at(0));
    for (int unit = 0; unit < 3; ++unit) {
        glx::clientActiveTexture(GL_TEXTURE0_ARB + unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, at(6 + 2 * unit));
    }
    glx::clientActiveTexture(GL_TEXTURE0_ARB);
    if (withNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, at(3));
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (colourSource == Colours::Vertex) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, stride, at(12));
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
    }
    // Every array keeps the buffer it was given; what follows comes from
    // client memory.
    PatchBuffer::unbind();
    if (colourSource == Colours::Client) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, clientColours);
    }
}

namespace {

void drawList(std::span<const std::uint8_t> list)
{
    if (!list.empty())
        glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(NyQuadtree::vertexCount - 1),
                            static_cast<GLsizei>(list.size()), GL_UNSIGNED_BYTE, list.data());
}

} // namespace

void NyQuadtree::drawQuadrants(int quadrants, int mask, const float* uniformColour, const PatchLook& look)
{
    const std::int32_t R = owner->heightfieldLevel;
    if (level == R)
        bindUnit(0, 0);
    glx::activeTexture(GL_TEXTURE0_ARB);

    const bool star = look.plainColour.has_value();
    Colours colourSource = Colours::None;
    const float* clientColours = nullptr;
    if (uniformColour) {
        glColor4fv(uniformColour);
    } else if (star) {
        const RGBA& c = *look.plainColour;
        glColor4f(c[0], c[1], c[2], c[3]);
    } else if (level > R) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    } else if (level == R && look.fade != PatchLook::Fade::None) {
        // Where the picture hands over to the fine textures of a see-through
        // layer, the vertex colours fade with the blend weights w of the
        // picture pass drawn over them. A cloud keeps only what the picture
        // leaves uncovered: at an edge towards a coarser patch (w = 1) the
        // picture alone shows, as on that patch, instead of the picture over a
        // second layer of cloud (a bright rectangle with hard edges). The ring
        // keeps more, so the gaps in the band stay open.
        static thread_local std::array<float, vertexCount * 4> fadedColours;
        const std::vector<float>& blend = TerrainBody::blendColours[mask];
        const bool ring = look.fade == PatchLook::Fade::Ring;
        float* out = fadedColours.data();
        for (int q = 0; q < 4; ++q) {
            if (!(quadrants & (1 << q)))
                continue;
            const int r0 = 4 * (q / 2);
            const int c0 = 4 * (q % 2);
            for (int r = r0; r <= r0 + 4; ++r) {
                for (int c = c0; c <= c0 + 4; ++c) {
                    const int k = r * side + c;
                    const float blendAlpha = blend.empty() ? 1.0f : blend[4 * k + 3];
                    const float alpha = colours[4 * k + 3];
                    const float kept = ring ? (1.7f - blendAlpha) * alpha : seeThroughBaseAlpha(alpha, blendAlpha);
                    std::copy_n(&colours[4 * k], 3, &out[4 * k]);
                    out[4 * k + 3] = std::clamp(kept, 0.0f, 1.0f);
                }
            }
        }
        colourSource = Colours::Client;
        clientColours = out;
    } else {
        colourSource = Colours::Vertex;
    }
    bindArrays(!star, colourSource, clientColours);
    const std::span<const std::uint8_t> triangles = patch_triangles::list(quadrants, mask, false);
    owner->drawCount += static_cast<std::int32_t>(triangles.size() / 3);
    drawList(triangles);

    if (skirtPositions && level == nearLevel && hasSea() && minHeight <= 0.0 && maxHeight >= 0.0) {
        // Along the coast the land patch and the flat sea meet at different
        // resolutions; a skirt hanging below sea level hides the gap.
        vertexBuffer.bind();
        glVertexPointer(3, GL_FLOAT, 0,
                        reinterpret_cast<const void*>(std::uintptr_t{vertexCount} * kFloatsPerVertex * sizeof(float)));
        PatchBuffer::unbind();
        drawList(patch_triangles::list(quadrants, mask, true));
        vertexBuffer.bind();
        glVertexPointer(3, GL_FLOAT, kFloatsPerVertex * sizeof(float), nullptr);
        PatchBuffer::unbind();
    }

    if (level == R) {
        // The cube image fades out over the fine textures, vertex by vertex,
        // with the blend weights chosen by which neighbours are split.
        // It lies exactly on the triangles just drawn: the body's pass with
        // blending, on equal depth only, and the pass again after it.
        bindUnit(0, look.coarse[0]);
        glx::activeTexture(GL_TEXTURE0_ARB);
        const GLState pass = GLState::applied();
        GLState fade = pass;
        fade.blend = true;
        fade.blendSource = GL_SRC_ALPHA;
        fade.blendDestination = GL_ONE_MINUS_SRC_ALPHA;
        fade.depthFunc = GL_EQUAL;
        fade.apply();
        // Triangles whose weights are all zero leave the picture as it is.
        const std::vector<float>& blend = TerrainBody::blendColours[mask];
        std::span<const std::uint8_t> weighted = triangles;
        if (!blend.empty()) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, 0, blend.data());
            weighted = TerrainBody::blendTriangles[static_cast<std::size_t>(16 * mask + quadrants)];
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
        owner->drawCount += static_cast<std::int32_t>(weighted.size() / 3);
        drawList(weighted);
        pass.apply();
    }
    releaseArrays();
}

void NyQuadtree::draw(C3DCamera* camera)
{
    if (!owner->nearPass && level <= nearLevel)
        return;
    if (!visible)
        return;
    const double altitude = owner->cameraAltitude(camera);
    const std::int32_t R = owner->heightfieldLevel;
    const PatchLook look = owner->patchLook(face);

    if (level == R - 1 && owner->layout != TerrainBody::Layout::Own) {
        for (int unit = 0; unit < 3; ++unit)
            bindUnit(unit, look.fine[static_cast<std::size_t>(unit)]);
        glx::activeTexture(GL_TEXTURE0_ARB);
    }
    if (level == nearLevel)
        loadPatchMatrix(*this, camera);

    float mark[4];
    const float* uniformColour = nullptr;
    if (level == frameOf(camera).markLevel) {
        for (int c = 0; c < 3; ++c)
            mark[c] = static_cast<float>(std::rand() % 256) / 256.0f;
        mark[3] = 1.0f;
        uniformColour = mark;
        glColor4fv(mark);
        GLUquadric* quadric = gluNewQuadric();
        gluQuadricDrawStyle(quadric, GLU_LINE);
        glPushMatrix();
        const Vector3d& c = positions[centreVertex];
        glTranslated(c.x, c.y, c.z);
        gluSphere(quadric, boundingRadius, 8, 8);
        glPopMatrix();
        gluDeleteQuadric(quadric);
    }

    const int mask = neighbourMask();
    // Nearest first: ground that later patches hide is then mostly drawn
    // after them, and the depth test spares the renderer its texturing.
    int own = 0;
    for (const int q : quadrantsNearestFirst(owner->observerCell)) {
        if (children[q] && children[q]->visible) {
            children[q]->draw(camera);
            continue;
        }
        if (hasSea()) {
            if (level > nearLevel && altitude < 0.0)
                continue;
            if (level <= nearLevel && altitude > 1000.0 && maxHeight < 0.0)
                continue;
        }
        if (owner->nearPass && level > nearLevel)
            continue;
        // Finer than its picture a see-through layer takes its alpha from the
        // vertex colours alone: where they are all clear nothing shows.
        if (!uniformColour && look.fade == PatchLook::Fade::Clouds && level < R && quadrantClear(q))
            continue;
        own |= 1 << q;
    }
    if (own)
        drawQuadrants(own, mask, uniformColour, look);

    if (level == R - 1 && owner->layout != TerrainBody::Layout::Own) {
        for (int unit = 0; unit < 3; ++unit)
            bindUnit(unit, look.coarse[static_cast<std::size_t>(unit)]);
        glx::activeTexture(GL_TEXTURE0_ARB);
    }
    if (level == nearLevel)
        glPopMatrix();
}

std::array<int, 4> NyQuadtree::quadrantsNearestFirst(const Vector3i& cell) const
{
    std::array<std::int64_t, 4> away{};
    for (std::size_t q = 0; q < 4; ++q)
        away[q] = cellDistance(cell, cells[quadrantCentre[q]]);
    std::array<int, 4> order{0, 1, 2, 3};
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return away[static_cast<std::size_t>(a)] < away[static_cast<std::size_t>(b)];
    });
    return order;
}

bool NyQuadtree::quadrantClear(int q) const
{
    const int r0 = 4 * (q / 2);
    const int c0 = 4 * (q % 2);
    for (int r = r0; r <= r0 + 4; ++r)
        for (int c = c0; c <= c0 + 4; ++c)
            if (!(colours[4 * (r * side + c) + 3] <= 0.0f))
                return false;
    return true;
}

void NyQuadtree::drawSea(C3DCamera* camera)
{
    if (!visible)
        return;
    if (level == nearLevel)
        loadPatchMatrix(*this, camera);
    const int mask = neighbourMask();
    int own = 0;
    for (int q = 0; q < 4; ++q) {
        if (children[q] && children[q]->visible) {
            children[q]->drawSea(camera);
            continue;
        }
        if (level > nearLevel || minHeight >= 0.0)
            continue;
        own |= 1 << q;
    }
    if (own) {
        const RGBA sea = owner->cellColour(0.0, 0, 0, 0);
        const double altitude = owner->cameraAltitude(camera);
        Colours colourSource = Colours::Vertex;
        if (altitude < 0.0) {
            // Seen from below, the surface is one translucent sheet that grows
            // more opaque with depth.
            const float alpha = static_cast<float>(std::clamp(0.5 - 0.001 * altitude, 0.0, 1.0));
            glColor4f(sea[0], sea[1], sea[2], alpha);
            colourSource = Colours::None;
        }
        bindArrays(false, colourSource);
        const Vector3d up = Vector3d(cells[36].x, cells[36].y, cells[36].z).normalized();
        glNormal3d(up.x, up.y, up.z);
        const std::span<const std::uint8_t> triangles = patch_triangles::list(own, mask, false);
        owner->drawCount += static_cast<std::int32_t>(triangles.size() / 3);
        drawList(triangles);
        releaseArrays();
    }
    if (level == nearLevel)
        glPopMatrix();
}

void NyQuadtree::drawObjects(C3DCamera* camera)
{
    if (!visible)
        return;
    if (level == nearLevel)
        loadPatchMatrix(*this, camera);
    for (auto& child : children)
        if (child && child->visible)
            child->drawObjects(camera);
    // The objects standing on this patch's own vertices, whether or not it has children.
    drawPatchObjects(*this, camera);
    if (level == nearLevel)
        glPopMatrix();
}
