// Qt's OpenGL header must come first: it keeps Mesa's glext.h out in favour of its own copy.
#include <QOpenGLContext>

#include "support/GLExtensions.h"

#include <algorithm>

namespace glx {
// Each pointer starts at the core OpenGL 1.3 function, and loadMultitexture() may replace it with
// the extension's entry point.
ActiveTextureFn activeTexture = &::glActiveTexture;
ActiveTextureFn clientActiveTexture = &::glClientActiveTexture;
MultiTexCoord1fFn multiTexCoord1f = &::glMultiTexCoord1f;
MultiTexCoord2fFn multiTexCoord2f = &::glMultiTexCoord2f;
MultiTexCoord3fFn multiTexCoord3f = &::glMultiTexCoord3f;
MultiTexCoord4fFn multiTexCoord4f = &::glMultiTexCoord4f;
GLint maxTextureUnits = 0;
bool multitexture = false;
} // namespace glx

namespace {
// Keeps the current pointer when the lookup finds nothing.
template <typename Fn> void fetch(QOpenGLContext* context, const char* name, Fn& target)
{
    // A null result from getProcAddress leaves the target on its current function rather than
    // making it null.
    if (QFunctionPointer found = context->getProcAddress(name))
        target = reinterpret_cast<Fn>(found);
}
} // namespace

std::vector<std::string> splitExtensionString(const char* extensions)
{
    std::vector<std::string> names;
    if (!extensions)
        return names;
    std::string current;
    // Each blank ends a name, and runs of blanks add no empty names: "A  B" gives "A" and "B".
    for (const char* p = extensions; *p; ++p) {
        if (*p == ' ') {
            if (!current.empty())
                names.push_back(std::move(current));
            // A moved-from string is valid but unspecified, so it is cleared before the next name
            // is built in it.
            current.clear();
        } else {
            current += *p;
        }
    }
    // The last name has no blank after it, so it is pushed here.
    if (!current.empty())
        names.push_back(std::move(current));
    return names;
}

bool hasExtension(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool loadMultitexture()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    // A null extension string splits into no names, so multitexture ends up false.
    const auto names = splitExtensionString(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    glx::multitexture = hasExtension(names, "GL_ARB_multitexture");
    if (!glx::multitexture)
        return false;

    // Only read when the extension was found; otherwise maxTextureUnits keeps its earlier value.
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &glx::maxTextureUnits);
    fetch(context, "glMultiTexCoord1fARB", glx::multiTexCoord1f);
    fetch(context, "glMultiTexCoord2fARB", glx::multiTexCoord2f);
    fetch(context, "glMultiTexCoord3fARB", glx::multiTexCoord3f);
    fetch(context, "glMultiTexCoord4fARB", glx::multiTexCoord4f);
    fetch(context, "glActiveTextureARB", glx::activeTexture);
    fetch(context, "glClientActiveTextureARB", glx::clientActiveTexture);
    return true;
}
