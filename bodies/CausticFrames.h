#pragma once
// The sea's animated caustics: 32 single-channel pictures in the SGI image
// format ("Data/Water/caust%02d.bw"), loaded once with the first planet.
//
// The sea cannot be drawn without them, so a missing or malformed frame ends
// the program: "\n<path>: could not load image file\n" and the reason on
// standard error, and exit status 1. Everything short of the texture upload is pure and can be
// tried on bytes in memory.
#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // width × height bytes, the file's first row first
};

// Why a frame could not be decoded.
enum class SgiError {
    None,
    OutOfMemory,
    Malformed,
};

// Decodes a single-channel, one-byte-per-channel SGI image, stored verbatim
// or run-length encoded. Malformed: a short header, a wrong magic number, a
// storage kind other than 0 or 1, channels wider than a byte, more than one
// channel, an empty picture, a row table or row that lies outside the file,
// or a run that would overflow its row. A run-length row that ends early
// leaves the rest of its row 0. Sizes declared in the header are checked
// against the file's length and a 4096-pixel side before anything is
// allocated. `reason`, when given, says what was wrong.
SgiError decodeSgiImage(const std::uint8_t* data, std::size_t size, GreyPicture& out, std::string* reason = nullptr);

// Path of caustic frame `index`.
std::string causticFramePath(int index);

// Reads and decodes one frame file, or prints the failure message and a line
// saying which frame (when `frame` is given) and why (or "Out of memory!") on
// standard error and exits with status 1.
GreyPicture loadCausticFrameOrExit(const std::string& path, int frame = -1);

// Loads all 32 frames into `textures` with mipmaps fading with distance,
// printing "loading caustics:" and the frame numbers on standard output.
// Needs a current OpenGL context.
void loadCausticTextures(std::array<GLuint, 32>& textures);
