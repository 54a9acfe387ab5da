#pragma once
// One engine frame kept as the driver received it, to be drawn again alone.
//
// record() runs the engine's renderFrame inside a display list compiled and
// executed at once: the frame draws as usual, and the driver keeps every
// command of it, vertices copied into its own static buffers and every state
// change in order. replay() draws exactly those triangles in exactly that
// state, with none of the engine's work around them (no tree walk, no culling,
// no state shadow, no buffer binding per patch). The time of a replay against
// the time of the engine's frame is what the engine adds to the raw draw.
//
// Queries and buffer uploads run once while recording and are not kept; the
// engine's own display lists (the models') are called by name. A quad may be
// split along its other diagonal on replay: the driver chooses for both.
#include <GL/gl.h>

class NyGameEngine;

class FrameReplay {
public:
    FrameReplay() = default;
    ~FrameReplay();
    FrameReplay(const FrameReplay&) = delete;
    FrameReplay& operator=(const FrameReplay&) = delete;

    // Draws the engine's next frame (without moving anything) and keeps it.
    // False when no list could be made (no context, or inside another list).
    bool record(NyGameEngine& engine, int dt);
    // Draws the kept frame again; the engine's state shadow stays true, since
    // the frame ends in the state the recording ended in.
    void replay() const;
    bool recorded() const { return list != 0; }

private:
    void release();
    GLuint list = 0;
};
