/*
 * Builds and draws rock geometry by splitting each of the 20 icosahedron faces into four, level by
 * level, with new corners pushed onto the unit sphere. Each final corner gets a spherical texture
 * coordinate, its sphere direction as normal and a position stretched to the rock's width and
 * height. drawInstance picks a depth from the grid distance, applies a solid copy of passState,
 * and either replays that depth's display list or, on first use, compiles it from triangles().
 */
#include "objects/NyAsteroid.h"
#include "support/DebugLog.h"
#include "support/MathConstants.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = static_cast<float>(math::pi);

NyAsteroid::Direction midpoint(const NyAsteroid::Direction& a, const NyAsteroid::Direction& b)
{
    NyAsteroid::Direction m{a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    // Two corners of a face are never opposite, so the sum is never zero.
    for (float& c : m)
        c /= length;
    return m;
}

} // namespace

NyAsteroid::NyAsteroid()
{
    blocksSpace = true;
}

void NyAsteroid::configure(float w, float h, const std::string& textureName, float d, float minH, float maxH)
{
    NyStaticObject::configure(w, h, textureName, d, minH, maxH);
    boundingRadius = w / 2.0f;
    qCDebug(velmoraTrace, "boundingRadius of %s changed to: %f", name.c_str(), boundingRadius);
}

int NyAsteroid::detailDepth(int maxLevel, int gridDistance)
{
    // With maxLevel 5, octave 5 gives depth 3 and octave 7 gives 1, while octave 9 would give −1
    // and is clamped to 0; the upper clamp keeps the depth a valid index into detailLists.
    return std::clamp(maxLevel - distanceOctave(gridDistance) + 3, 0, detailLevels - 1);
}

std::array<float, 2> NyAsteroid::sphereTexCoord(const Direction& v)
{
    // u runs from 0 to 1 around the y axis and is 0.5 at +z; t is one minus the angle from +y over
    // π, so (0, 1, 0) gives 1, the equator 0.5 and (0, −1, 0) gives 0.
    const float u = (std::atan2(v[0], v[2]) + kPi) / (2.0f * kPi);
    const float t = 1.0f - std::atan2(std::sqrt(v[0] * v[0] + v[2] * v[2]), v[1]) / kPi;
    return {u, t};
}

void NyAsteroid::subdivide(const Direction& p, const Direction& q, const Direction& r, int n,
                           std::vector<Corner>& out) const
{
    if (n <= 0) {
        const float w = width / 2.0f;
        const float h = height / 2.0f;
        for (const Direction* v : {&p, &q, &r}) {
            const Direction& d = *v;
            out.push_back({sphereTexCoord(d), d, {w * d[0], h * d[1], w * d[2]}});
        }
        return;
    }
    const Direction pq = midpoint(p, q);
    const Direction qr = midpoint(q, r);
    const Direction rp = midpoint(r, p);
    // The three corner triangles and the middle one keep the winding of (p, q, r), and each level
    // multiplies the triangle count by four.
    subdivide(p, pq, rp, n - 1, out);
    subdivide(q, qr, pq, n - 1, out);
    subdivide(r, rp, qr, n - 1, out);
    subdivide(pq, qr, rp, n - 1, out);
}

std::vector<NyAsteroid::Corner> NyAsteroid::triangles(int depth) const
{
    std::vector<Corner> out;
    out.reserve(3 * static_cast<std::size_t>(triangleCount(std::max(depth, 0))));
    for (const auto& f : icosahedronFaces)
        subdivide(icosahedronVertices[f[0]], icosahedronVertices[f[1]], icosahedronVertices[f[2]], depth, out);
    return out;
}

int NyAsteroid::drawInstance(int gridDistance)
{
    const int depth = detailDepth(maxLevel, gridDistance);
    // Rocks are solid: neither blended nor cut out.
    GLState state = passState;
    state.blend = false;
    state.alphaTest = false;
    state.apply();
    // The list is only compiled (GL_COMPILE), so the first frame at a new depth draws nothing for
    // this rock but still reports its triangle count.
    if (detailLists[depth] != 0)
        glCallList(detailLists[depth]);
    else
        compileList(depth);
    return triangleCount(depth);
}

void NyAsteroid::compileList(int depth)
{
    const GLuint list = glGenLists(1);
    // Without a list name the slot stays 0, and the next draw at this depth tries again.
    if (list == 0)
        return;
    detailLists[depth] = list;
    glNewList(list, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, texture.textureId);
    glBegin(GL_TRIANGLES);
    for (const Corner& c : triangles(depth)) {
        glTexCoord2f(c.texCoord[0], c.texCoord[1]);
        glNormal3f(c.normal[0], c.normal[1], c.normal[2]);
        glVertex3f(c.position[0], c.position[1], c.position[2]);
    }
    glEnd();
    glEndList();
}
