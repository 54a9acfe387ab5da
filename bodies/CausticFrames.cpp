/*
 * Loads the 32 caustic frames as one-channel SGI images and makes each into an OpenGL texture.
 * loadCausticTextures names each frame with causticFramePath, and loadCausticFrameOrExit reads the
 * whole file into memory and passes it to decodeSgiImage. That decoder checks the header and sizes
 * before it allocates, then either copies verbatim rows or expands run-length rows through
 * decodeRow. It reports problems as an SgiError with optional reason text and never exits; the
 * loader turns any error into a message on stderr and an immediate exit with status 1. Every
 * texture call needs a current OpenGL context.
 */
#include "bodies/CausticFrames.h"

#include "support/CImage.h"
#include "support/DataPaths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

constexpr std::uint16_t kSgiMagic = 474;
constexpr std::size_t kHeaderSize = 12;
// Both storage kinds put their first data byte here, so a file shorter than this offset plus its
// tables or pixels is rejected before any decoding.
constexpr std::size_t kDataStart = 512; // the row tables or the verbatim rows begin here
// Caustic frames are small tiles; anything larger is a damaged header.
constexpr std::size_t kMaxSide = 4096;

std::uint16_t be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
std::uint32_t be32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Expands one run-length row into `row` (width bytes). False when a run would
// run past the row or a literal past the row's bytes.
bool decodeRow(const std::uint8_t* in, std::size_t length, std::uint8_t* row, std::size_t width)
{
    std::size_t pos = 0;
    std::size_t written = 0;
    while (pos < length) {
        const std::uint8_t control = in[pos++];
        const std::size_t count = control & 0x7F;
        if (count == 0)
            return true;
        if (count > width - written)
            return false;
        if (control & 0x80) {
            if (count > length - pos)
                return false;
            for (std::size_t n = 0; n < count; ++n)
                row[written++] = in[pos++];
        } else {
            // A repeat needs its value byte; a row whose last byte is a repeat control has none.
            if (pos >= length)
                return false;
            const std::uint8_t value = in[pos++];
            for (std::size_t n = 0; n < count; ++n)
                row[written++] = value;
        }
    }
    return true;
}

// Ends the program with status 1. This happens in the middle of loading the
// world, with the GUI and an OpenGL context alive; their teardown at exit
// may itself crash and turn the status into a signal, so the process ends at
// once after the output is flushed.
[[noreturn]] void endProgram()
{
    // std::_Exit runs no exit handlers or destructors and need not flush streams, so everything
    // printed so far is flushed here first.
    std::fflush(nullptr);
    std::_Exit(1);
}

[[noreturn]] void failLoad(const std::string& path, int frame, const std::string& reason)
{
    std::fprintf(stderr, "\n%s: could not load image file\n", path.c_str());
    // A negative frame means the failure is not tied to one caustic frame, and only the reason is
    // printed.
    if (frame >= 0)
        std::fprintf(stderr, "caustic frame %d: %s\n", frame, reason.c_str());
    else
        std::fprintf(stderr, "%s\n", reason.c_str());
    endProgram();
}

[[noreturn]] void failMemory()
{
    std::fprintf(stderr, "Out of memory!\n");
    endProgram();
}

// The reason text is optional: callers that pass null get only the error kind.
SgiError malformed(std::string* reason, std::string text)
{
    if (reason)
        *reason = std::move(text);
    return SgiError::Malformed;
}

} // namespace

SgiError decodeSgiImage(const std::uint8_t* data, std::size_t size, GreyPicture& out, std::string* reason)
{
    if (!data || size < kHeaderSize)
        return malformed(reason,
                         "shorter than the " + std::to_string(kHeaderSize) + "-byte header (" + std::to_string(size) +
                             " bytes)");
    // Big-endian header fields: magic at 0, storage at 2, bytes per channel at 3, sizes at 6, 8
    // and 10; the two bytes at 4 are not read.
    const std::uint16_t magic = be16(data);
    const unsigned storage = data[2];
    const unsigned bytesPerChannel = data[3];
    const std::uint16_t xsize = be16(data + 6);
    const std::uint16_t ysize = be16(data + 8);
    const std::uint16_t zsize = be16(data + 10);
    if (magic != kSgiMagic)
        return malformed(reason, "not an SGI image (magic number " + std::to_string(magic) + ", expected 474)");
    if (storage > 1)
        return malformed(reason, "unknown storage kind " + std::to_string(storage));
    if (bytesPerChannel != 1 || zsize != 1)
        return malformed(reason,
                         std::to_string(zsize) + " channels of " + std::to_string(bytesPerChannel) +
                             " bytes; one channel of one byte expected");
    if (xsize == 0 || ysize == 0)
        return malformed(reason, "empty picture");

    const std::size_t width = xsize;
    const std::size_t height = ysize;
    const std::string declared = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    // Checked before anything is allocated: the header alone may claim 4 GB.
    if (width > kMaxSide || height > kMaxSide)
        return malformed(reason, "header says " + declared + ", more than " + std::to_string(kMaxSide) + " on a side");
    // Run-length files carry two tables of one 32-bit entry per row. For 256 x 256, run-length
    // needs 512 + 2 * 1024 = 2560 bytes, verbatim needs 512 + 65536 = 66048.
    const std::size_t tableBytes = height * 4;
    const std::size_t needed = storage == 1 ? kDataStart + 2 * tableBytes : kDataStart + width * height;
    if (size < needed)
        return malformed(reason,
                         "header says " + declared + ", which needs at least " + std::to_string(needed) +
                             " bytes, but the file has " + std::to_string(size) + " (" + std::to_string(needed - size) +
                             " missing)");
    try {
        // At most 4096 * 4096 bytes after the side check; a failed allocation is reported, not
        // thrown.
        out.pixels.assign(width * height, 0);
    } catch (const std::bad_alloc&) {
        return SgiError::OutOfMemory;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);

    if (storage == 1) {
        // Row start offsets, then row lengths, one per row of the one channel.
        const std::uint8_t* starts = data + kDataStart;
        const std::uint8_t* lengths = starts + tableBytes;
        for (std::size_t r = 0; r < height; ++r) {
            const std::size_t start = be32(starts + 4 * r);
            const std::size_t length = be32(lengths + 4 * r);
            // Written as a subtraction so that a start near the top of the 32-bit range cannot
            // overflow start + length.
            if (start > size || length > size - start)
                return malformed(
                    reason, "row " + std::to_string(r) + " lies outside the file (" + std::to_string(size) + " bytes)");
            if (!decodeRow(data + start, length, out.pixels.data() + r * width, width))
                return malformed(reason, "row " + std::to_string(r) + " does not fit its width");
        }
    } else {
        std::copy(data + kDataStart, data + kDataStart + width * height, out.pixels.begin());
    }
    return SgiError::None;
}

std::string causticFramePath(int index)
{
    char path[64];
    // Frame 5 gives Data/Water/caust05.bw; the buffer holds any index the loader passes.
    std::snprintf(path, sizeof path, "Data/Water/caust%02d.bw", index);
    return path;
}

GreyPicture loadCausticFrameOrExit(const std::string& path, int frame)
{
    const std::string found = findDataFile(path);
    std::error_code error;
    // The error_code form keeps a failed status query from throwing; such a failure simply reads
    // as not a folder.
    if (std::filesystem::is_directory(found, error))
        failLoad(path, frame, "it is a folder, not a file");
    std::FILE* file = std::fopen(found.c_str(), "rb");
    if (!file)
        failLoad(path, frame, "the file cannot be opened");
    std::vector<std::uint8_t> bytes;
    try {
        std::uint8_t chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
    } catch (const std::bad_alloc&) {
        // The file is closed before failMemory ends the process, the only way out of this path.
        std::fclose(file);
        failMemory();
    }
    std::fclose(file);

    GreyPicture picture;
    std::string reason;
    switch (decodeSgiImage(bytes.data(), bytes.size(), picture, &reason)) {
    case SgiError::None:
        return picture;
    // failMemory never returns, so this case cannot fall through into Malformed.
    case SgiError::OutOfMemory:
        failMemory();
    case SgiError::Malformed:
        break;
    }
    failLoad(path, frame, reason);
}

void loadCausticTextures(std::array<GLuint, 32>& textures)
{
    std::printf("loading caustics:");
    std::fflush(stdout);
    for (int c = 0; c < 32; ++c) {
        // Each index is flushed before its frame loads, so a failing frame is the last number
        // shown before the error.
        std::printf(" %d", c);
        std::fflush(stdout);
        const GreyPicture picture = loadCausticFrameOrExit(causticFramePath(c), c);
        glGenTextures(1, &textures[c]);
        glBindTexture(GL_TEXTURE_2D, textures[c]);
        // A mipmapped minifying filter leaves the texture incomplete unless every mip level is
        // supplied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        buildFadingMipmaps(GL_ALPHA, picture.width, picture.height, picture.pixels.data(), 2);
    }
    std::printf(".\n");
    std::fflush(stdout);
}
