/*
 * Builds a plant kind's crossed quads into one display list, made on the first drawInstance call
 * and replayed on every later one; the pass state is reapplied per instance with the plant's alpha
 * test.
 */
#include "objects/NyPlant.h"

NyPlant::NyPlant()
{
    blocksSpace = false;
}

bool NyPlant::takesGroundColour() const
{
    return name.find("nocolor") != std::string::npos;
}

std::array<NyPlant::Corner, 8> NyPlant::corners() const
{
    // Half the width, so each quad is centred on the vertex: a width of 2 puts corners at −1 and
    // 1.
    const float w = width / 2.0f;
    const float h = height;
    return {{
        {{-w, h, 0.0f}, {0.0f, 1.0f}},
        {{w, h, 0.0f}, {1.0f, 1.0f}},
        {{w, 0.0f, 0.0f}, {1.0f, 0.0f}},
        {{-w, 0.0f, 0.0f}, {0.0f, 0.0f}},
        {{0.0f, h, -w}, {0.0f, 1.0f}},
        {{0.0f, h, w}, {1.0f, 1.0f}},
        {{0.0f, 0.0f, w}, {1.0f, 0.0f}},
        {{0.0f, 0.0f, -w}, {0.0f, 0.0f}},
    }};
}

int NyPlant::drawInstance(int)
{
    // The keyed background has alpha 0 and the plant 1; only the linear
    // filtering at the outline lies between, and 0.8 keeps the outline crisp.
    // Blending is left on for that fringe.
    GLState state = passState;
    state.alphaTest = true;
    state.alphaFunc = GL_GREATER;
    state.alphaReference = 0.8f;
    state.blend = true;
    state.apply();
    // Otherwise the colour the patch set for the ground stays current and tints the picture.
    if (!takesGroundColour())
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (displayList != 0)
        glCallList(displayList);
    else
        compileList();
    return 4;
}

void NyPlant::compileList()
{
    displayList = glGenLists(1);
    // When no list can be made, displayList stays 0, so the next draw tries again.
    if (displayList == 0)
        return;
    glNewList(displayList, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, texture.textureId);
    // One upward normal for all eight corners lights the plant like the ground beneath it.
    glNormal3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    for (const Corner& c : corners()) {
        glTexCoord2f(c.texCoord[0], c.texCoord[1]);
        glVertex3f(c.position[0], c.position[1], c.position[2]);
    }
    glEnd();
    glEndList();
}
