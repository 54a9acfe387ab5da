#pragma once
// The multitexture entry points, looked up once the OpenGL context exists.
//
// Mesa's GL/gl.h already declares functions named glActiveTextureARB and friends, so ours
// live in the namespace glx: drawing code calls glx::activeTexture(GL_TEXTURE1_ARB). Until
// loadMultitexture() has found the extension's own entry points they point at the core
// OpenGL 1.3 functions exported by libGL, so they are never null.
#include <GL/gl.h>

#include <string>
#include <vector>

namespace glx {
using ActiveTextureFn = void(GLAPIENTRY*)(GLenum texture);
using MultiTexCoord1fFn = void(GLAPIENTRY*)(GLenum target, GLfloat s);
using MultiTexCoord2fFn = void(GLAPIENTRY*)(GLenum target, GLfloat s, GLfloat t);
using MultiTexCoord3fFn = void(GLAPIENTRY*)(GLenum target, GLfloat s, GLfloat t, GLfloat r);
using MultiTexCoord4fFn = void(GLAPIENTRY*)(GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q);

extern ActiveTextureFn activeTexture;
extern ActiveTextureFn clientActiveTexture;
extern MultiTexCoord1fFn multiTexCoord1f;
extern MultiTexCoord2fFn multiTexCoord2f;
extern MultiTexCoord3fFn multiTexCoord3f;
extern MultiTexCoord4fFn multiTexCoord4f;

extern GLint maxTextureUnits; // GL_MAX_TEXTURE_UNITS_ARB, 0 until loaded
extern bool multitexture; // whether GL_ARB_multitexture was found
} // namespace glx

// Looks for GL_ARB_multitexture in the current context and fetches its entry points.
// False (and nothing fetched) when the extension is missing or no context is current.
bool loadMultitexture();

// True when one of the names equals `name` exactly (a longer name with the same start does
// not count).
bool hasExtension(const std::vector<std::string>& names, const std::string& name);

// The names of a blank-separated extension string; empty for null.
std::vector<std::string> splitExtensionString(const char* extensions);
