/*
 * Owns one display list recorded from an engine frame; record replaces any earlier list, and
 * release and the destructor free it.
 */
#include "app/FrameReplay.h"

#include "app/NyGameEngine.h"

FrameReplay::~FrameReplay()
{
    release();
}

void FrameReplay::release()
{
    if (list != 0)
        glDeleteLists(list, 1);
    list = 0;
}

bool FrameReplay::record(NyGameEngine& engine, int dt)
{
    release();
    // Stale errors are drained so that the check after glNewList sees only its own failure.
    while (glGetError() != GL_NO_ERROR) { }
    list = glGenLists(1);
    if (list == 0)
        return false;
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    // If glNewList failed, for example inside another list, the list name is freed and nothing is
    // drawn.
    if (glGetError() != GL_NO_ERROR) {
        release();
        return false;
    }
    engine.renderFrame(dt);
    glEndList();
    return true;
}

void FrameReplay::replay() const
{
    if (list != 0)
        glCallList(list);
}
