#pragma once
// One-call texture loading for model skins and similar pictures.
#include <GL/gl.h>

#include <string>

// Loads an image file (see CImage::load; pictures whose path contains "glass" get their alpha
// from the distance to the lower-left colour), uploads it with mipmaps and returns the texture
// name. Returns 0, meaning "no texture", when the file cannot be read.
// Needs a current OpenGL context.
GLuint loadTextureFile(const std::string& path);
