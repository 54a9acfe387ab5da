// Qt's OpenGL header must come first: it keeps Mesa's glext.h out in favour of its own copy.
#include <QOpenGLContext>
#include <QPointer>

#include "support/GLState.h"

#include "support/GLExtensions.h"

#include <cstdlib>
#include <cstring>

namespace {

// One static instance records the last state apply() set, the context it set it in, and whether
// that record can be trusted.
struct Shadow {
    GLState state;
    // The context the shadow describes; another one current means unknown.
    // Guarded: a new context may be made where a destroyed one lay.
    QPointer<QOpenGLContext> context;
    // False until the first apply() and again after forget(); while false, apply() sets every
    // state.
    bool known = false;
};

Shadow& shadow()
{
    static Shadow s;
    return s;
}

bool readForcing()
{
    // Only the exact value "1" turns forcing on; "true", "01" or an empty value leave it off.
    const char* value = std::getenv("VELMORA_GL_FORCE_STATE");
    return value && std::strcmp(value, "1") == 0;
}

bool& forcingFlag()
{
    // The environment is read once, on first use; setForcing() and forcingFromEnvironment()
    // overwrite the value afterwards.
    static bool on = readForcing();
    return on;
}

GLState::Observer observer = nullptr;

void note(const char* what)
{
    if (observer)
        observer(what);
}

// Reports the call to the observer before making it, so tests see every enable or disable apply()
// issues.
void setEnabled(GLenum capability, bool on, const char* what)
{
    note(what);
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

void GLState::apply() const
{
    Shadow& s = shadow();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // Everything is set when forcing is on, when nothing is recorded, or when another context is
    // current; a destroyed context reads as null, so it never matches a live one.
    const bool all = forcing() || !s.known || s.context.data() != context;
    const GLState& was = s.state;

    if (all || blend != was.blend)
        setEnabled(GL_BLEND, blend, "blend");
    // Source and destination are set in one call, so a change to either resends both.
    if (all || blendSource != was.blendSource || blendDestination != was.blendDestination) {
        note("blend function");
        glBlendFunc(blendSource, blendDestination);
    }
    if (all || depthTest != was.depthTest)
        setEnabled(GL_DEPTH_TEST, depthTest, "depth test");
    if (all || depthWrite != was.depthWrite) {
        note("depth write");
        glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    }
    if (all || depthFunc != was.depthFunc) {
        note("depth function");
        glDepthFunc(depthFunc);
    }
    if (all || cullFace != was.cullFace)
        setEnabled(GL_CULL_FACE, cullFace, "cull face");
    if (all || frontFace != was.frontFace) {
        note("front face");
        glFrontFace(frontFace);
    }
    if (all || lighting != was.lighting)
        setEnabled(GL_LIGHTING, lighting, "lighting");
    if (all || colourMaterial != was.colourMaterial)
        setEnabled(GL_COLOR_MATERIAL, colourMaterial, "colour material");
    if (all || normalize != was.normalize)
        setEnabled(GL_NORMALIZE, normalize, "normalize");
    if (all || fog != was.fog)
        setEnabled(GL_FOG, fog, "fog");
    if (all || alphaTest != was.alphaTest)
        setEnabled(GL_ALPHA_TEST, alphaTest, "alpha test");
    if (all || alphaFunc != was.alphaFunc || alphaReference != was.alphaReference) {
        note("alpha function");
        glAlphaFunc(alphaFunc, alphaReference);
    }
    if (all || colourWrite != was.colourWrite) {
        note("colour write");
        const GLboolean rgb = colourWrite ? GL_TRUE : GL_FALSE;
        // Only red, green and blue follow colourWrite; alpha stays writable.
        glColorMask(rgb, rgb, rgb, GL_TRUE);
    }

    // Texture enables and modes belong to the active unit; unit 0 is left
    // active, as every pass expects when it binds its first texture.
    bool switched = false;
    // Walks from unit 2 down to unit 0, so a pass that touches unit 0 ends with it active. If only
    // unit 2 changes, switched stays true and unit 0 is re-activated below; if units 2 and 0
    // change, switched ends false and no extra call is made.
    for (int unit = 2; unit >= 0; --unit) {
        const auto u = static_cast<std::size_t>(unit);
        // Texture generation is handled only on unit 0, so unit 0 is visited when only textureGen
        // differs.
        const bool onUnit0Gen = unit == 0 && (all || textureGen != was.textureGen);
        const bool enable = all || textures[u] != was.textures[u];
        const bool mode = all || textureModes[u] != was.textureModes[u];
        if (!enable && !mode && !onUnit0Gen)
            continue;
        glx::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        switched = unit != 0;
        if (enable)
            setEnabled(GL_TEXTURE_2D, textures[u], "texture");
        if (mode) {
            note("texture mode");
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(textureModes[u]));
        }
        if (onUnit0Gen) {
            setEnabled(GL_TEXTURE_GEN_S, textureGen, "texture gen");
            setEnabled(GL_TEXTURE_GEN_T, textureGen, "texture gen");
        }
    }
    if (switched)
        glx::activeTexture(GL_TEXTURE0);

    // The shadow is updated only after every call, together with the context it now describes.
    s.state = *this;
    s.context = context;
    s.known = true;
}

const GLState& GLState::applied()
{
    return shadow().state;
}

void GLState::forget()
{
    // The recorded state is kept, so applied() still returns it, but the next apply() ignores it
    // and sets everything.
    shadow().known = false;
}

bool GLState::forcing()
{
    return forcingFlag();
}

void GLState::setForcing(bool on)
{
    forcingFlag() = on;
}

void GLState::forcingFromEnvironment()
{
    forcingFlag() = readForcing();
}

void GLState::setObserver(Observer o)
{
    observer = o;
}
