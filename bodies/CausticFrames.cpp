#include "bodies/CausticFrames.h"

#include "support/CImage.h"
#include "support/DataPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

constexpr std::uint16_t kSgiMagic = 474;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kDataStart = 512; // the row tables or the verbatim rows begin here

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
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
    std::fflush(nullptr);
    std::_Exit(1);
}

[[noreturn]] void failLoad(const std::string& path)
{
    std::fprintf(stderr, "\n%s: could not load image file\n", path.c_str());
    endProgram();
}

[[noreturn]] void failMemory()
{
    std::fprintf(stderr, "Out of memory!\n");
    endProgram();
}

} // namespace

SgiError decodeSgiImage(const std::uint8_t* data, std::size_t size, GreyPicture& out)
{
    if (!data || size < kHeaderSize)
        return SgiError::Malformed;
    const std::uint16_t magic = be16(data);
    const unsigned storage = data[2];
    const unsigned bytesPerChannel = data[3];
    const std::uint16_t xsize = be16(data + 6);
    const std::uint16_t ysize = be16(data + 8);
    const std::uint16_t zsize = be16(data + 10);
    if (magic != kSgiMagic || storage > 1 || bytesPerChannel != 1 || zsize != 1 || xsize == 0 || ysize == 0)
        return SgiError::Malformed;

    const std::size_t width = xsize;
    const std::size_t height = ysize;
    try {
        out.pixels.assign(width * height, 0);
    } catch (const std::bad_alloc&) {
        return SgiError::OutOfMemory;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);

    if (storage == 1) {
        // Row start offsets, then row lengths, one per row of the one channel.
        const std::size_t tableBytes = height * 4;
        if (size < kDataStart || size - kDataStart < 2 * tableBytes)
            return SgiError::Malformed;
        const std::uint8_t* starts = data + kDataStart;
        const std::uint8_t* lengths = starts + tableBytes;
        for (std::size_t r = 0; r < height; ++r) {
            const std::size_t start = be32(starts + 4 * r);
            const std::size_t length = be32(lengths + 4 * r);
            if (start > size || length > size - start)
                return SgiError::Malformed;
            if (!decodeRow(data + start, length, out.pixels.data() + r * width, width))
                return SgiError::Malformed;
        }
    } else {
        if (size < kDataStart || size - kDataStart < width * height)
            return SgiError::Malformed;
        std::copy(data + kDataStart, data + kDataStart + width * height, out.pixels.begin());
    }
    return SgiError::None;
}

std::string causticFramePath(int index)
{
    char path[64];
    std::snprintf(path, sizeof path, "Data/Water/caust%02d.bw", index);
    return path;
}

GreyPicture loadCausticFrameOrExit(const std::string& path)
{
    std::FILE* file = std::fopen(findDataFile(path).c_str(), "rb");
    if (!file)
        failLoad(path);
    std::vector<std::uint8_t> bytes;
    try {
        std::uint8_t chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        failMemory();
    }
    std::fclose(file);

    GreyPicture picture;
    switch (decodeSgiImage(bytes.data(), bytes.size(), picture)) {
    case SgiError::None:
        return picture;
    case SgiError::OutOfMemory:
        failMemory();
    case SgiError::Malformed:
        break;
    }
    failLoad(path);
}

void loadCausticTextures(std::array<GLuint, 32>& textures)
{
    std::printf("loading caustics:");
    std::fflush(stdout);
    for (int c = 0; c < 32; ++c) {
        std::printf(" %d", c);
        std::fflush(stdout);
        const GreyPicture picture = loadCausticFrameOrExit(causticFramePath(c));
        glGenTextures(1, &textures[c]);
        glBindTexture(GL_TEXTURE_2D, textures[c]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        buildFadingMipmaps(GL_ALPHA, picture.width, picture.height, picture.pixels.data(), 2);
    }
    std::printf(".\n");
    std::fflush(stdout);
}
