/*
 * Builds a house from four display lists of quads sharing one facade texture: the inside's ceiling
 * and ground, the inward-facing interior walls, a stack of floors every 5 units, and a lit outer
 * shell of roof, foundation and facade. drawInstance draws them in that order under states copied
 * from passState, and the first draw of each part only compiles its list. The grid distance
 * decides whether windows are alpha-tested, whether floors appear at all and how faded they are.
 */
#include "objects/NyHouse.h"

#include <algorithm>
#include <cmath>

namespace {

// Normals are sent only for the lit shell; the interior parts are drawn unlit and go without.
void emitQuads(const std::vector<NyHouse::Quad>& quads, bool withNormals)
{
    glBegin(GL_QUADS);
    for (const NyHouse::Quad& q : quads) {
        if (withNormals)
            glNormal3f(q.normal[0], q.normal[1], q.normal[2]);
        for (const NyHouse::Corner& c : q.corners) {
            glTexCoord2f(c.texCoord[0], c.texCoord[1]);
            glVertex3f(c.position[0], c.position[1], c.position[2]);
        }
    }
    glEnd();
}

// A horizontal quad at height y over the whole footprint, textured with the
// plain corner of the picture.
NyHouse::Quad flat(float a, float y)
{
    return {{0.0f, 0.0f, 0.0f},
            {{{{a, y, -a}, {0.0f, 0.1f}},
              {{a, y, a}, {0.1f, 0.1f}},
              {{-a, y, a}, {0.1f, 0.0f}},
              {{-a, y, -a}, {0.0f, 0.0f}}}}};
}

// The four facade walls; S × T repeats of the picture per wall.
std::vector<NyHouse::Quad> walls(float a, float h, float S, float T)
{
    // Each wall rises from y 0 to h along one side of the square footprint ±a, with its picture
    // repeated S times across and T times up.
    return {
        {{0.0f, a, -a},
         {{{{a, h, -a}, {S, T}},
           {{-a, h, -a}, {0.0f, T}},
           {{-a, 0.0f, -a}, {0.0f, 0.0f}},
           {{a, 0.0f, -a}, {S, 0.0f}}}}},
        {{0.0f, a, a},
         {{{{-a, h, a}, {0.0f, T}}, {{a, h, a}, {S, T}}, {{a, 0.0f, a}, {S, 0.0f}}, {{-a, 0.0f, a}, {0.0f, 0.0f}}}}},
        {{-a, a, 0.0f},
         {{{{-a, h, -a}, {0.0f, T}},
           {{-a, h, a}, {S, T}},
           {{-a, 0.0f, a}, {S, 0.0f}},
           {{-a, 0.0f, -a}, {0.0f, 0.0f}}}}},
        {{a, a, 0.0f},
         {{{{a, h, a}, {S, T}}, {{a, h, -a}, {0.0f, T}}, {{a, 0.0f, -a}, {0.0f, 0.0f}}, {{a, 0.0f, a}, {S, 0.0f}}}}},
    };
}

} // namespace

NyHouse::NyHouse()
{
    blocksSpace = true;
}

bool NyHouse::alphaTested(int gridDistance) const
{
    // Windows are cut out sharply only up to octave minLevel, while floors keep showing for two
    // octaves more.
    return distanceOctave(gridDistance) <= minLevel;
}

bool NyHouse::drawsFloors(int gridDistance) const
{
    return distanceOctave(gridDistance) <= minLevel + 2;
}

float NyHouse::floorOpacity(int gridDistance) const
{
    // Opacity halves with each doubling of distance past minLevel: with minLevel 3, a grid
    // distance of 7 gives 1, 15 gives 0.5 and 63 gives 0.25.
    const double octaves = std::log2(double(gridDistance) + 1.0) - minLevel + 1.0;
    return static_cast<float>(1.0 / std::max(1.0, octaves));
}

int NyHouse::primitiveCount(int gridDistance) const
{
    // For example, height 30 with floors drawn reports 24 + 12 = 36.
    return 24 + (drawsFloors(gridDistance) ? static_cast<int>(0.4 * double(height)) : 0);
}

std::vector<NyHouse::Quad> NyHouse::interiorFlats() const
{
    const float a = width / 2.0f;
    return {flat(a, height), flat(a, 0.0f)};
}

std::vector<NyHouse::Quad> NyHouse::interiorWalls() const
{
    return walls(width / 2.0f, height, 0.2f * width, 0.2f * height);
}

std::vector<NyHouse::Quad> NyHouse::floors() const
{
    std::vector<Quad> out;
    const float a = width / 2.0f;
    // A floor every 5 units, strictly below the ceiling: height 30 gives floors at 5, 10, 15, 20
    // and 25, and height 5 or less gives none.
    for (int k = 5; k < height; k += 5)
        out.push_back(flat(a, static_cast<float>(k)));
    return out;
}

std::vector<NyHouse::Quad> NyHouse::shell() const
{
    const float a = width / 2.0f;
    const float h = height;
    std::vector<Quad> out;
    Quad roof = flat(a, h);
    roof.normal = {0.0f, h, 0.0f};
    out.push_back(roof);
    // The foundation: as deep as the house is high, plain-coloured, so houses
    // on sloping ground do not show a gap beneath them.
    out.push_back({{0.0f, h, 0.0f},
                   {{{{a, -h, a}, {0.1f, 0.1f}},
                     {{a, -h, -a}, {0.0f, 0.1f}},
                     {{-a, -h, -a}, {0.0f, 0.0f}},
                     {{-a, -h, a}, {0.1f, 0.0f}}}}});
    // Four skirt walls close the foundation's sides from ground level down to −h, in the same
    // plain corner of the picture.
    out.push_back({{0.0f, a, -a},
                   {{{{a, 0.0f, -a}, {0.1f, 0.1f}},
                     {{-a, 0.0f, -a}, {0.0f, 0.1f}},
                     {{-a, -h, -a}, {0.0f, 0.0f}},
                     {{a, -h, -a}, {0.1f, 0.0f}}}}});
    out.push_back({{0.0f, a, a},
                   {{{{-a, 0.0f, a}, {0.0f, 0.1f}},
                     {{a, 0.0f, a}, {0.1f, 0.1f}},
                     {{a, -h, a}, {0.1f, 0.0f}},
                     {{-a, -h, a}, {0.0f, 0.0f}}}}});
    out.push_back({{-a, a, 0.0f},
                   {{{{-a, 0.0f, -a}, {0.0f, 0.1f}},
                     {{-a, 0.0f, a}, {0.1f, 0.1f}},
                     {{-a, -h, a}, {0.1f, 0.0f}},
                     {{-a, -h, -a}, {0.0f, 0.0f}}}}});
    out.push_back({{a, a, 0.0f},
                   {{{{a, 0.0f, a}, {0.1f, 0.1f}},
                     {{a, 0.0f, -a}, {0.0f, 0.1f}},
                     {{a, -h, -a}, {0.0f, 0.0f}},
                     {{a, -h, a}, {0.1f, 0.0f}}}}});
    for (const Quad& q : walls(a, h, 0.2f * width, 0.2f * h))
        out.push_back(q);
    return out;
}

int NyHouse::drawInstance(int gridDistance)
{
    // The inside is unlit and blended; the shell's faces and the inside's
    // flats wind counter-clockwise. The facade's windows are keyed out:
    // near houses cut them out sharply, so the floors behind show; far ones
    // only blend them.
    GLState inside = passState;
    inside.blend = true;
    inside.lighting = false;
    inside.alphaTest = alphaTested(gridDistance);
    inside.alphaFunc = GL_GREATER;
    inside.alphaReference = 0.48f;
    inside.frontFace = GL_CCW;
    // The interior walls face inwards, wound clockwise.
    GLState walls = inside;
    // With culling on and clockwise as front, only the walls seen from inside the box are drawn,
    // so the near walls do not hide the interior.
    walls.cullFace = true;
    walls.frontFace = GL_CW;
    // The lit shell's outer walls lie exactly on the inner ones.
    GLState shellState = inside;
    shellState.lighting = true;
    shellState.cullFace = true;
    // LEQUAL lets the shell's facade pass the depth test where it coincides with the interior
    // walls drawn just before.
    shellState.depthFunc = GL_LEQUAL;

    inside.apply();
    glColor3f(1.0f, 1.0f, 1.0f);
    // Only displayList is checked; wallList binds no texture and relies on displayList having just
    // bound the facade.
    if (displayList != 0) {
        glCallList(displayList);
        walls.apply();
        glCallList(wallList);
    } else {
        // The first draw only compiles, so the inside appears from the next frame on.
        compileInterior();
    }

    if (drawsFloors(gridDistance)) {
        // Re-applied because walls.apply switched culling and winding.
        inside.apply();
        glColor4f(1.0f, 1.0f, 1.0f, floorOpacity(gridDistance));
        if (floorList != 0)
            glCallList(floorList);
        else
            compileFloors();
    }

    shellState.apply();
    // Resets alpha to 1 after the faded floors.
    glColor3f(1.0f, 1.0f, 1.0f);
    if (shellList != 0)
        glCallList(shellList);
    else
        compileShell();

    return primitiveCount(gridDistance);
}

void NyHouse::compileInterior()
{
    displayList = glGenLists(1);
    // Without a name the wall list is not made either, and the next draw retries both.
    if (displayList == 0)
        return;
    wallList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, texture.textureId);
    emitQuads(interiorFlats(), false);
    glEndList();
    if (wallList == 0)
        return;
    glNewList(wallList, GL_COMPILE);
    emitQuads(interiorWalls(), false);
    glEndList();
}

void NyHouse::compileFloors()
{
    floorList = glGenLists(1);
    if (floorList == 0)
        return;
    glNewList(floorList, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, texture.textureId);
    emitQuads(floors(), false);
    glEndList();
}

void NyHouse::compileShell()
{
    shellList = glGenLists(1);
    if (shellList == 0)
        return;
    glNewList(shellList, GL_COMPILE);
    // No texture of its own: the facade is still bound from the interior.
    emitQuads(shell(), true);
    glEndList();
}
