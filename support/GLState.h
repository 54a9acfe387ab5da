#pragma once
// The raster state a drawing pass depends on, as one value.
//
// Every pass names the whole state it draws with and applies it; nothing saves
// and restores state around itself, and nothing reads GL back to learn what is
// set. apply() touches GL only where the wanted state differs from a shadow
// copy of what was applied last in the current context, so naming the full
// state costs a few comparisons, not a stream of redundant GL calls.
//
// The shadow is only true while every change goes through apply(). Code that
// changes these states by hand (a display list, Qt's own painting) must call
// forget() afterwards; the next apply() then sets every state. Setting
// VELMORA_GL_FORCE_STATE=1 in the environment makes every apply() set every
// state: when a picture differs with it, some code changed state behind the
// shadow's back.
//
// Not part of it: texture bindings, lights and the polygon mode, which are set
// where they are chosen. Uploading a picture leaves the texture environment
// alone: it belongs to the units, not to the textures.
#include <GL/gl.h>

#include <array>

struct GLState {
    bool blend = false;
    GLenum blendSource = GL_SRC_ALPHA;
    GLenum blendDestination = GL_ONE_MINUS_SRC_ALPHA;

    bool depthTest = true;
    bool depthWrite = true;
    GLenum depthFunc = GL_LESS;

    bool cullFace = false;
    // The scene's front faces are clockwise; bodies' patches and spheres are
    // wound the other way and say so.
    GLenum frontFace = GL_CW;

    bool lighting = true;
    bool colourMaterial = true;
    // Scaled models stretch their normals.
    bool normalize = true;
    bool fog = false;

    bool alphaTest = false;
    GLenum alphaFunc = GL_ALWAYS;
    float alphaReference = 0.0f;

    // Red, green and blue writes; alpha is always written. glClear honours
    // the write masks and code outside the passes clears: a pass that turns
    // one off turns it back on before it ends.
    bool colourWrite = true;

    // GL_TEXTURE_2D on each of the three texture units.
    std::array<bool, 3> textures{};
    // How each unit's texture meets the colour: GL_MODULATE tints it with the
    // vertex colour and alpha, GL_REPLACE shows the texture alone.
    std::array<GLenum, 3> textureModes{GL_MODULATE, GL_MODULATE, GL_MODULATE};
    // Sphere-mapped texture coordinates (S and T generated) on unit 0.
    bool textureGen = false;

    bool operator==(const GLState&) const = default;

    // Makes this the state of the current context: only what differs from the
    // shadow is set, everything when the shadow is unknown or forcing is on.
    // When it switches texture units it leaves unit 0 active.
    void apply() const;

    // What the last apply() in the current context set; the default state when
    // nothing was applied yet.
    static const GLState& applied();

    // The shadow no longer says what is set: the next apply() sets everything.
    static void forget();

    // Whether every apply() sets every state. Starts from VELMORA_GL_FORCE_STATE
    // (1 forces, anything else does not); tests switch it directly.
    static bool forcing();
    static void setForcing(bool on);
    // Reads VELMORA_GL_FORCE_STATE again.
    static void forcingFromEnvironment();

    // One GL call the state type makes, for tests that check which states an
    // apply() touched; null (the default) calls GL and nothing else.
    using Observer = void (*)(const char* what);
    static void setObserver(Observer observer);
};
