#pragma once
// Every picture the engine uses passes through CImage: a pixel buffer with its size and
// OpenGL pixel format, plus the texture made from it.
//
// CImage is a plain record. It owns `pixels` (allocated with new[]) and `textureId`, but it
// has no destructor: owners call release() when they are done, and users that only want the
// texture take `textureId`, set it to 0 and then release the record. Copying a record copies
// the pointer, not the pixels; only one copy may be released. Records made with new are held
// by ImagePtr (one owner) or SharedImage (several), which release them.
//
// The readers, the fading-mipmap computation and the fractal are pure CPU work and need no
// OpenGL context; only upload(), release() and buildFadingMipmaps() talk to OpenGL.
#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QImage;

struct CImage {
    unsigned char* pixels = nullptr; // bottom row first, channels in the order of `format`
    uint32_t bitsPerPixel = 0; // 8, 16, 24 or 32
    int32_t width = 0;
    int32_t height = 0;
    GLuint textureId = 0; // 0 when there is no texture
    GLenum format = 0; // GL_ALPHA, GL_LUMINANCE, GL_INTENSITY, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA
    bool keepPixels = false; // upload() leaves `pixels` in memory when set

    // Sets every field to zero without freeing anything (a fresh record).
    void clear();

    // Stores size and format, frees the previous buffer and allocates an uninitialised one of
    // width * height * bytes-per-pixel. Returns the buffer, or null for an empty size, an
    // unknown format or when memory runs out.
    unsigned char* allocate(int width, int height, GLenum format);

    // Procedural relief picture (diamond-square on a wrapping grid, lit from the side).
    // Width and height must be powers of two; uses the C library's rand().
    void makeFractal(int width, int height, GLenum format);

    // Makes the texture from `pixels` in one of the fixed modes (1: default wrap, 2: repeat,
    // 4: repeat with mipmaps fading to white, 5: clamped edges; any other value acts as 1),
    // then frees `pixels` unless `keepPixels` is set. Without pixels nothing is created and
    // `textureId` stays as it is. Needs a current OpenGL context.
    void upload(int mode);

    // Reads an image file chosen by the last three characters of the path, case-sensitively:
    // "bmp" (Qt's reader, with colour key and "glass" alpha), "tga", "jpg". Anything else, and
    // a null path, returns false without a message. Failures warn and return false.
    bool load(const char* path, bool colourKey);
    bool load(const std::string& path, bool colourKey) { return load(path.c_str(), colourKey); }

    // Writes the 24-bit pixels as a baseline JPEG, top row first. Returns false with a warning
    // when the file cannot be written or the record holds no 24-bit picture.
    bool writeJPEG(const char* path, int quality) const;
    bool writeJPEG(const std::string& path, int quality) const { return writeJPEG(path.c_str(), quality); }

    // Frees the pixels and deletes the texture.
    void release();

    // The readers behind load(), working on bytes already in memory (the file readers read
    // the file and call these). Same results and warnings as load() except the file-open one.
    bool loadTGA(const unsigned char* data, std::size_t size);
    bool loadJPEG(const unsigned char* data, std::size_t size);
    // Decodes strictly as BMP (no format guessing), then applies the colour key / glass alpha.
    bool loadBMP(const unsigned char* data, std::size_t size, bool colourKey, bool glass);

private:
    bool takeQtImage(const QImage& image, bool colourKey, bool glass);
};

// Empty when BMP bytes may be decoded; otherwise the warning to give: a size
// beyond the engine's limits, or a file shorter than its header's rows need.
// Bytes that are not BMP pass (format detection decides about them).
std::string checkBmpHeader(const unsigned char* data, std::size_t size);

// Frees a picture made with new: its pixels, its texture and the record. Null is fine.
struct ImageDeleter {
    void operator()(CImage* image) const;
};

// A picture with one owner.
using ImagePtr = std::unique_ptr<CImage, ImageDeleter>;

// A picture with one or more owners: the last to let go frees the pixels and the texture
// (so, like every texture, while a context is current). A sea layer draws with its planet's
// pictures, and planets without detail pictures of their own share the procedural ones.
// Like QPointer it converts to the plain pointer the drawing code reads.
class SharedImage {
public:
    SharedImage() = default;
    // A fresh (cleared) record with this one owner.
    static SharedImage make();

    CImage* get() const { return image.get(); }
    operator CImage*() const { return image.get(); }
    CImage* operator->() const { return image.get(); }
    void reset() { image.reset(); }

private:
    std::shared_ptr<CImage> image;
};


// Channels per pixel of an OpenGL pixel format of the table above; 0 for any other format.
int imageChannels(GLenum format);

// One coarser level of a mipmap chain.
struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

// Levels 1 ... n of the chain that fades toward white (n = log2 of the smaller side): each level
// is a wrapped 4x4 filter of the previous one, mixed with 255 by smoothstep(level / n). Level 0
// is the given picture itself and is not part of the result. Empty for an unknown format or
// an empty picture.
std::vector<MipLevel> fadingMipmapLevels(GLenum format, int width, int height, const unsigned char* pixels);

// Fills every level of the currently bound GL_TEXTURE_2D: kind 1 through gluBuild2DMipmaps,
// kind 2 with fadingMipmapLevels() (level 0 is `pixels`).
void buildFadingMipmaps(GLenum format, int width, int height, const unsigned char* pixels, int kind);
