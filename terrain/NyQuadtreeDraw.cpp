// Drawing of terrain patches: the land pass, the sea pass and the walk that
// draws the surface objects standing on the patches.
#include "terrain/NyQuadtree.h"

#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "bodies/NyPlanet.h"
#include "bodies/NyRing.h"
#include "objects/PatchObjects.h"
#include "scene/C3DCamera.h"
#include "scene/Modelview.h"
#include "support/CImage.h"
#include "support/GLExtensions.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdlib>

namespace {

GLuint textureOf(const CImage* image)
{
    return image ? image->textureId : 0;
}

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

int markLevel()
{
    return engine ? engine->markLevel : 0;
}

// Height of the camera above the body's sea-level sphere (planets) or its
// surface distance (other bodies).
double cameraAltitude(const LODObject* owner, const NyPlanet* planet, C3DCamera* camera)
{
    if (!camera)
        return 0.0;
    if (planet)
        return (camera->worldPosition() - planet->worldPosition()).length() - planet->radius;
    return const_cast<LODObject*>(owner)->distanceTo(camera);
}

void loadPatchMatrix(const NyQuadtree& patch, C3DCamera* camera)
{
    glPushMatrix();
    if (camera)
        glLoadMatrixd(modelviewFor(patch, *camera).data());
}

} // namespace

void NyQuadtree::bindPatchArrays(const Vector3d* vertices, bool withNormals, const float* colourArray)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, vertices);
    setTexCoordArray(0, texCoords0.data());
    setTexCoordArray(1, texCoords1.data());
    setTexCoordArray(2, texCoords2.data());
    glx::clientActiveTexture(GL_TEXTURE0_ARB);
    if (withNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, normals.data());
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (colourArray) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colourArray);
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
    }
}

void NyQuadtree::drawWedges(int q, int mask, bool halfOnly)
{
    for (int e = 0; e < 4; ++e) {
        // A coarser neighbour across the edge has only every second vertex
        // there: that edge is drawn at half resolution so no crack opens.
        const int half = (mask & (1 << e)) ? 0 : 1;
        if (halfOnly && !half)
            continue;
        const std::uint32_t* fan = LODObject::wedgeFans[q * 8 + 2 * e + half];
        if (!fan)
            continue;
        glDrawElements(GL_TRIANGLE_FAN, 6, GL_UNSIGNED_INT, fan);
        glDrawElements(GL_TRIANGLE_FAN, 6, GL_UNSIGNED_INT, fan + 6);
    }
}

void NyQuadtree::drawQuadrant(int q, int mask, const float* uniformColour)
{
    const std::int32_t R = owner->heightfieldLevel;
    if (level == R)
        bindUnit(0, 0);
    glx::activeTexture(GL_TEXTURE0_ARB);

    const bool star = planet && planet->type == NyPlanet::Sun;
    const float* colourArray = nullptr;
    if (uniformColour) {
        glColor4fv(uniformColour);
    } else if (star) {
        const RGBA c = planet->uniformSurfaceColour();
        glColor4f(c[0], c[1], c[2], c[3]);
    } else if (level > R) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    } else if (ring && level == R && ring->vertexColours.size() >= colours.size()) {
        // Where the ring picture hands over to the fine textures, its colours
        // fade with the same blend weights, so the gaps in the band stay open.
        const std::vector<float>& blend = LODObject::blendColours[mask];
        float* out = ring->vertexColours.data();
        const int r0 = 4 * (q / 2);
        const int c0 = 4 * (q % 2);
        for (int r = r0; r <= r0 + 4; ++r) {
            for (int c = c0; c <= c0 + 4; ++c) {
                const int k = r * side + c;
                const float blendAlpha = blend.empty() ? 1.0f : blend[4 * k + 3];
                std::copy_n(&colours[4 * k], 3, &out[4 * k]);
                out[4 * k + 3] = std::clamp((1.7f - blendAlpha) * colours[4 * k + 3], 0.0f, 1.0f);
            }
        }
        colourArray = out;
    } else {
        colourArray = colours.data();
    }
    bindPatchArrays(positions.data(), !star, colourArray);
    owner->drawCount += 32;
    drawWedges(q, mask, false);

    if (skirtPositions && level == nearLevel && hasSea() && minHeight <= 0.0 && maxHeight >= 0.0) {
        // Along the coast the land patch and the flat sea meet at different
        // resolutions; a skirt hanging below sea level hides the gap.
        glVertexPointer(3, GL_DOUBLE, 0, skirtPositions->data());
        drawWedges(q, mask, true);
        glVertexPointer(3, GL_DOUBLE, 0, positions.data());
    }

    if (level == R) {
        // The cube image fades out over the fine textures, vertex by vertex,
        // with the blend weights chosen by which neighbours are split.
        if (planet && planet->cubeImages[face])
            bindUnit(0, textureOf(planet->cubeImages[face]));
        else if (ring)
            bindUnit(0, textureOf(ring->ringImage));
        glx::activeTexture(GL_TEXTURE0_ARB);
        glDepthFunc(GL_EQUAL);
        glPushAttrib(GL_ENABLE_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const std::vector<float>& blend = LODObject::blendColours[mask];
        if (!blend.empty()) {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, 0, blend.data());
        } else {
            glDisableClientState(GL_COLOR_ARRAY);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
        owner->drawCount += 32;
        drawWedges(q, mask, false);
        glPopAttrib();
        if (planet && planet->type == NyPlanet::Clouds)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthFunc(GL_LESS);
    }
    releaseArrays();
}

void NyQuadtree::draw(C3DCamera* camera)
{
    if (!owner->nearPass && level <= nearLevel)
        return;
    if (!visible)
        return;
    const double altitude = cameraAltitude(owner, planet, camera);
    const std::int32_t R = owner->heightfieldLevel;

    if (level == R - 1 && planet) {
        bindUnit(0, textureOf(planet->fineTextures[0]));
        bindUnit(1, textureOf(planet->fineTextures[1]));
        bindUnit(2, textureOf(planet->fineTextures[2]));
        glx::activeTexture(GL_TEXTURE0_ARB);
    } else if (level == R - 1 && ring) {
        bindUnit(0, textureOf(ring->ringFineImage));
        bindUnit(1, textureOf(ring->ringFineImage));
        bindUnit(2, textureOf(ring->blackImage));
        glx::activeTexture(GL_TEXTURE0_ARB);
    }
    if (level == nearLevel)
        loadPatchMatrix(*this, camera);

    float mark[4];
    const float* uniformColour = nullptr;
    if (level == markLevel()) {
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
    for (int q = 0; q < 4; ++q) {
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
        drawQuadrant(q, mask, uniformColour);
    }

    if (level == R - 1 && planet) {
        bindUnit(0, textureOf(planet->cubeImages[face]));
        bindUnit(1, textureOf(planet->fineTextures[0]));
        bindUnit(2, textureOf(planet->fineTextures[1]));
        glx::activeTexture(GL_TEXTURE0_ARB);
    } else if (level == R - 1 && ring) {
        bindUnit(0, textureOf(ring->ringImage));
        bindUnit(1, textureOf(ring->ringFineImage));
        bindUnit(2, textureOf(ring->ringFineImage));
        glx::activeTexture(GL_TEXTURE0_ARB);
    }
    if (level == nearLevel)
        glPopMatrix();
}

void NyQuadtree::drawSea(C3DCamera* camera)
{
    if (!visible)
        return;
    if (level == nearLevel)
        loadPatchMatrix(*this, camera);
    const int mask = neighbourMask();
    for (int q = 0; q < 4; ++q) {
        if (children[q] && children[q]->visible) {
            children[q]->drawSea(camera);
            continue;
        }
        if (level > nearLevel || minHeight >= 0.0)
            continue;
        const RGBA sea = owner->cellColour(0.0, 0, 0, 0);
        const double altitude = cameraAltitude(owner, planet, camera);
        const float* colourArray = nullptr;
        if (altitude >= 0.0) {
            colourArray = colours.data();
        } else {
            // Seen from below, the surface is one translucent sheet that grows
            // more opaque with depth.
            const float alpha = static_cast<float>(std::clamp(0.5 - 0.001 * altitude, 0.0, 1.0));
            glColor4f(sea[0], sea[1], sea[2], alpha);
        }
        bindPatchArrays(positions.data(), false, colourArray);
        const Vector3d up = Vector3d(cells[36].x, cells[36].y, cells[36].z).normalized();
        glNormal3d(up.x, up.y, up.z);
        owner->drawCount += 32;
        drawWedges(q, mask, false);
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
