#include "support/CImage.h"
#include "support/DataPaths.h"

#include <GL/glu.h>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The file load() is reading, so the readers' warnings can name it; null for
// pictures decoded straight from memory.
thread_local const char* readingFile = nullptr;

struct ReadingFile {
    explicit ReadingFile(const char* path) { readingFile = path; }
    ~ReadingFile() { readingFile = nullptr; }
};

void pictureWarning(const char* text)
{
    if (readingFile)
        qWarning("%s: %s", readingFile, text);
    else
        qWarning("%s", text);
}

// Pictures beyond these are refused from their header, before their pixels are
// allocated: no texture this engine makes is larger, and a damaged or hostile
// header could otherwise ask for gigabytes.
constexpr long long kMaxPictureSide = 16384;
constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

// Null when a picture of this size may be read, else the warning to give.
std::string checkDeclaredSize(const char* kind, long long w, long long h)
{
    if (w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels)
        return {};
    return std::string(kind) + " declares " + std::to_string(w) + " x " + std::to_string(h) +
        " pixels, more than this engine reads (16384 on a side, 64 megapixels)";
}

// A cursor over bytes in memory. Every read either delivers all requested bytes or nothing,
// so a truncated file can never make a reader look past its end.
struct ByteReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;

    bool read(unsigned char* out, std::size_t n)
    {
        if (size - pos < n)
            return false;
        std::memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    std::size_t remaining() const { return size - pos; }
};

// Reads a whole file. False when it cannot be opened; a read error just ends the data early
// (the parsers then report the truncation they see).
bool readWholeFile(const char* path, std::vector<unsigned char>& out)
{
    // A folder opens like a file on Linux and reads as nothing.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    out.clear();
    unsigned char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        out.insert(out.end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}

bool endsWith(const char* path, std::size_t length, const char* ext)
{
    return length >= 3 && std::strcmp(path + length - 3, ext) == 0;
}

// ---- TGA ---------------------------------------------------------------------------------

const unsigned char tgaUncompressedHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const unsigned char tgaRleHeader[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};

inline void storeTgaPixel(unsigned char* dst, const unsigned char* bgra, int bytes)
{
    dst[0] = bgra[2];
    dst[1] = bgra[1];
    dst[2] = bgra[0];
    if (bytes == 4)
        dst[3] = bgra[3];
}

// Decodes run-length packets until `total` pixels are stored. With a null `dst` it only walks
// the packets, which is how a file too short for its claimed size finds its error message
// without first allocating the size it claims. Returns the warning text, or null on success.
const char* decodeTgaRle(ByteReader& in, unsigned char* dst, std::size_t total, int bytes)
{
    std::size_t stored = 0;
    unsigned char pixel[4];
    while (stored < total) {
        unsigned char header;
        if (!in.read(&header, 1))
            return "Could not read RLE header";
        if (header < 128) {
            std::size_t count = std::size_t(header) + 1;
            if (count > total - stored)
                return "Too many pixels read";
            for (std::size_t k = 0; k < count; ++k) {
                if (!in.read(pixel, bytes))
                    return "Could not read image data";
                if (dst)
                    storeTgaPixel(dst + stored * bytes, pixel, bytes);
                ++stored;
            }
        } else {
            std::size_t count = std::size_t(header) - 127;
            if (count > total - stored)
                return "Too many pixels read";
            if (!in.read(pixel, bytes))
                return "Could not read from file";
            for (std::size_t k = 0; k < count; ++k) {
                if (dst)
                    storeTgaPixel(dst + stored * bytes, pixel, bytes);
                ++stored;
            }
        }
    }
    return nullptr;
}

// ---- JPEG --------------------------------------------------------------------------------

// libjpeg's default error handler calls exit(); a broken texture or a full disk must not end
// the program, so fatal errors jump back to the caller instead.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    // The scanline being decoded when the data ran out; -1 while it has not.
    long endedAtRow = -1;
};

void jpegOutputMessage(j_common_ptr cinfo)
{
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    pictureWarning(buffer);
}

// libjpeg pads a file that ends early with grey and calls it a warning; the
// picture would then be used as if whole. Remember where the data ended.
void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    if (level >= 0)
        return; // trace messages
    if (cinfo->is_decompressor && manager->pub.msg_code == JWRN_JPEG_EOF && manager->endedAtRow < 0)
        manager->endedAtRow = long(reinterpret_cast<j_decompress_ptr>(cinfo)->output_scanline);
    if (manager->pub.num_warnings == 0)
        (*manager->pub.output_message)(cinfo);
    ++manager->pub.num_warnings;
}

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void installJpegErrorManager(JpegErrorManager& manager, j_common_ptr cinfo)
{
    cinfo->err = jpeg_std_error(&manager.pub);
    manager.pub.error_exit = jpegErrorExit;
    manager.pub.output_message = jpegOutputMessage;
    manager.pub.emit_message = jpegEmitMessage;
}

// ---- OpenGL ------------------------------------------------------------------------------

// GL_INTENSITY is only an internal format; the pixel data for it is one luminance byte.
GLenum pixelDataFormat(GLenum format)
{
    return format == GL_INTENSITY ? GL_LUMINANCE : format;
}

double smoothstep(double u)
{
    return u * u * (3.0 - 2.0 * u);
}

} // namespace

int imageChannels(GLenum format)
{
    switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_INTENSITY:
        return 1;
    case GL_LUMINANCE_ALPHA:
        return 2;
    case GL_RGB:
        return 3;
    case GL_RGBA:
        return 4;
    default:
        return 0;
    }
}

void CImage::clear()
{
    *this = CImage{};
}

unsigned char* CImage::allocate(int w, int h, GLenum fmt)
{
    width = w;
    height = h;
    format = fmt;
    bitsPerPixel = uint32_t(imageChannels(fmt) * 8);
    delete[] pixels;
    pixels = nullptr;
    if (w <= 0 || h <= 0 || bitsPerPixel == 0)
        return nullptr;
    pixels = new (std::nothrow) unsigned char[std::size_t(w) * std::size_t(h) * (bitsPerPixel / 8)];
    return pixels;
}

void CImage::release()
{
    delete[] pixels;
    pixels = nullptr;
    if (textureId != 0) {
        glDeleteTextures(1, &textureId);
        textureId = 0;
    }
}

// ---- Choosing the reader -------------------------------------------------------------------

bool CImage::load(const char* path, bool colourKey)
{
    if (!path)
        return false;
    // A name the world gives may live in the user's or the installed data folder.
    const std::string found = findDataFile(std::string(path));
    path = found.c_str();
    const std::size_t length = std::strlen(path);
    const ReadingFile reading(path);

    if (endsWith(path, length, "bmp")) {
        const bool glass = std::strstr(path, "glass") != nullptr;
        std::vector<unsigned char> data;
        QImage image;
        if (!readWholeFile(path, data)) {
            qWarning("Could not open texture file %s", path);
            return false;
        }
        if (const std::string problem = checkBmpHeader(data.data(), data.size()); !problem.empty()) {
            pictureWarning(problem.c_str());
            return false;
        }
        if (!image.loadFromData(data.data(), int(std::min<std::size_t>(data.size(), INT_MAX)))) {
            qWarning("Could not open texture file %s", path);
            return false;
        }
        return takeQtImage(image, colourKey, glass);
    }
    if (endsWith(path, length, "tga")) {
        std::vector<unsigned char> data;
        if (!readWholeFile(path, data)) {
            qWarning("Could not open texture file %s", path);
            return false;
        }
        return loadTGA(data.data(), data.size());
    }
    if (endsWith(path, length, "jpg")) {
        std::vector<unsigned char> data;
        if (!readWholeFile(path, data)) {
            qWarning("Can't open image %s\n", path);
            return false;
        }
        return loadJPEG(data.data(), data.size());
    }
    // The reader is chosen by the name alone; anything else (no ending, a
    // folder, ".png", upper case) would otherwise leave a default surface
    // without a word about why. An empty name asks for no picture.
    if (length > 0)
        qWarning("%s: not a picture this engine reads (the name must end in bmp, tga or jpg)", path);
    return false;
}

std::string checkBmpHeader(const unsigned char* data, std::size_t size)
{
    // Only files that say they are BMP are measured; anything else is left to
    // Qt's format detection.
    if (size < 2 || data[0] != 'B' || data[1] != 'M')
        return {};
    const auto u16 = [&](std::size_t at) { return unsigned(data[at]) | unsigned(data[at + 1]) << 8; };
    const auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
    if (size < 30)
        return "BMP header cut short (" + std::to_string(size) + " bytes)";
    const std::uint32_t offset = u32(10);
    const std::uint32_t infoSize = u32(14);
    long long w, h;
    unsigned bits;
    std::uint32_t compression = 0;
    if (infoSize == 12) { // the old OS/2 header: 16-bit sizes
        w = u16(18);
        h = u16(20);
        bits = u16(24);
    } else {
        if (size < 34)
            return "BMP header cut short (" + std::to_string(size) + " bytes)";
        w = std::int32_t(u32(18));
        h = std::int32_t(u32(22));
        bits = u16(28);
        compression = u32(30);
    }
    w = w < 0 ? -w : w;
    h = h < 0 ? -h : h;
    if (std::string problem = checkDeclaredSize("BMP", w, h); !problem.empty())
        return problem;
    // Uncompressed rows (plain or with bit fields) have a known length.
    if (compression == 0 || compression == 3 || compression == 6) {
        const unsigned long long rowBytes = ((unsigned long long)w * bits + 31) / 32 * 4;
        const unsigned long long needed = offset + rowBytes * (unsigned long long)h;
        if (needed > size)
            return "BMP file cut short: " + std::to_string(size) + " of " + std::to_string(needed) + " bytes (" +
                std::to_string(needed - size) + " missing)";
    }
    // Run-length rows have no fixed length, but the header says how many
    // bytes of runs follow; Qt fills whatever is missing silently.
    if ((compression == 1 || compression == 2) && size >= 38) {
        const std::uint32_t runBytes = u32(34);
        const unsigned long long needed = (unsigned long long)offset + (runBytes ? runBytes : 2);
        if (needed > size)
            return "BMP file cut short: " + std::to_string(size) + " of " + std::to_string(needed) + " bytes (" +
                std::to_string(needed - size) + " missing)";
    }
    return {};
}

// ---- BMP (and whatever else Qt recognises in a .bmp file) ---------------------------------

bool CImage::loadBMP(const unsigned char* data, std::size_t size, bool colourKey, bool glass)
{
    if (const std::string problem = checkBmpHeader(data, size); !problem.empty()) {
        pictureWarning(problem.c_str());
        return false;
    }
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning("Could not open texture file %s", "(memory)");
        return false;
    }
    return takeQtImage(image, colourKey, glass);
}

bool CImage::takeQtImage(const QImage& image, bool colourKey, bool glass)
{
    // OpenGL wants R,G,B,A bytes with the bottom row first.
    const QImage gl = image.convertToFormat(QImage::Format_RGBA8888).mirrored();
    if (gl.isNull() || gl.width() <= 0 || gl.height() <= 0 || !allocate(gl.width(), gl.height(), GL_RGBA)) {
        pictureWarning("Could not allocate memory for image");
        return false;
    }

    // The lower-left pixel is the reference: the colour key makes pixels of (nearly) its
    // colour transparent, and glass pictures get more opaque the further they are from it.
    const unsigned char* corner = gl.constScanLine(0);
    const int r0 = corner[0], g0 = corner[1], b0 = corner[2];

    unsigned char* out = pixels;
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = gl.constScanLine(y);
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            const int distance = std::max({std::abs(in[0] - r0), std::abs(in[1] - g0), std::abs(in[2] - b0)});
            if (glass)
                out[3] = static_cast<unsigned char>(distance);
            else if (colourKey)
                out[3] = distance < 10 ? 0 : 255;
            else
                out[3] = 255;
        }
    }
    return true;
}

// ---- TGA -----------------------------------------------------------------------------------

bool CImage::loadTGA(const unsigned char* data, std::size_t size)
{
    ByteReader in{data, size};

    unsigned char header[12];
    if (!in.read(header, sizeof header)) {
        pictureWarning("Could not read file header");
        return false;
    }
    // Only the two plain true-colour layouts are accepted; an ID field, a colour map or an
    // origin changes the header bytes and is refused here.
    bool rle;
    if (std::memcmp(header, tgaUncompressedHeader, sizeof header) == 0)
        rle = false;
    else if (std::memcmp(header, tgaRleHeader, sizeof header) == 0)
        rle = true;
    else {
        pictureWarning("Invalid image: TGA file must be type 2 or type 10 ");
        return false;
    }

    unsigned char info[6];
    if (!in.read(info, sizeof info)) {
        pictureWarning("Could not read info header");
        return false;
    }
    // The descriptor byte (info[5]) is ignored: rows are taken in file order, which for the
    // usual lower-left origin is already the order OpenGL wants.
    const int w = info[0] | (info[1] << 8);
    const int h = info[2] | (info[3] << 8);
    const int bits = info[4];
    if (w == 0 || h == 0 || (bits != 24 && bits != 32)) {
        pictureWarning("Invalid texture information");
        return false;
    }

    const int bytes = bits / 8;
    const std::size_t total = std::size_t(w) * std::size_t(h);

    // A header may claim up to 64K x 64K pixels. Before allocating that much, make sure the
    // rest of the file could hold it at all (a run packet of 1 + bytes bytes gives at most 128
    // pixels); if it cannot, reading must fail anyway, and it fails with the same message
    // without the allocation.
    const bool fits = rle ? total <= (in.remaining() / std::size_t(1 + bytes)) * 128 : total * bytes <= in.remaining();
    if (!fits) {
        const char* error = rle ? decodeTgaRle(in, nullptr, total, bytes) : "Could not read image data";
        if (error) {
            // Like a read that fails after allocating: the record ends up without pixels.
            delete[] pixels;
            pixels = nullptr;
            pictureWarning(error);
            return false;
        }
    }

    if (!allocate(w, h, bytes == 3 ? GL_RGB : GL_RGBA)) {
        pictureWarning("Could not allocate memory for image");
        return false;
    }

    if (!rle) {
        if (!in.read(pixels, total * bytes)) {
            pictureWarning("Could not read image data");
            delete[] pixels;
            pixels = nullptr;
            return false;
        }
        for (std::size_t i = 0; i < total; ++i)
            std::swap(pixels[i * bytes], pixels[i * bytes + 2]);
        return true;
    }

    if (const char* error = decodeTgaRle(in, pixels, total, bytes)) {
        pictureWarning(error);
        delete[] pixels;
        pixels = nullptr;
        return false;
    }
    return true;
}

// ---- JPEG ----------------------------------------------------------------------------------

bool CImage::loadJPEG(const unsigned char* data, std::size_t size)
{
    // Nothing with a destructor may live in this frame: a libjpeg error longjmps back here.
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager errors;
    installJpegErrorManager(errors, reinterpret_cast<j_common_ptr>(&cinfo));
    if (setjmp(errors.jump)) {
        // Whatever was decoded stays in `pixels`; the next allocate() or release() frees it.
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    {
        const std::string problem = checkDeclaredSize("JPEG", cinfo.image_width, cinfo.image_height);
        if (!problem.empty()) {
            pictureWarning(problem.c_str());
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    // Greyscale files are expanded to RGB so that the pixels match GL_RGB.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);

    const int w = int(cinfo.output_width);
    const int h = int(cinfo.output_height);
    if (cinfo.output_components != 3 || !allocate(w, h, GL_RGB)) {
        pictureWarning("Could not allocate memory for image");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const std::size_t rowBytes = std::size_t(w) * 3;
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, JDIMENSION(rowBytes), 1);

    while (cinfo.output_scanline < cinfo.output_height) {
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1) {
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        // The file is top row first, the buffer bottom row first.
        const std::size_t k = cinfo.output_scanline - 1;
        std::memcpy(pixels + (std::size_t(h) - 1 - k) * rowBytes, row[0], rowBytes);
    }

    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (errors.endedAtRow >= 0) {
        // Grey from the cut on down would look like part of the picture.
        char text[160];
        std::snprintf(text, sizeof text, "JPEG file cut short: its data ends at row %ld of %d; not used",
                      errors.endedAtRow, h);
        pictureWarning(text);
        delete[] pixels;
        pixels = nullptr;
        return false;
    }
    return true;
}

bool CImage::writeJPEG(const char* path, int quality) const
{
    if (!path)
        return false;
    // The writer takes three bytes per pixel; anything else would be read wrongly or past
    // the end of the buffer.
    if (!pixels || width <= 0 || height <= 0 || bitsPerPixel != 24) {
        qWarning("Can't write image %s\n", path);
        return false;
    }

    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrorManager errors;
    installJpegErrorManager(errors, reinterpret_cast<j_common_ptr>(&cinfo));
    std::FILE* volatile file = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        if (file)
            std::fclose(file);
        return false;
    }

    jpeg_create_compress(&cinfo);
    file = std::fopen(path, "wb");
    if (!file) {
        qWarning("Can't write image %s\n", path);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    const std::size_t rowBytes = std::size_t(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        // Buffer row height-1-k is picture row k: the file comes out top row first.
        JSAMPROW row = pixels + (std::size_t(height) - 1 - cinfo.next_scanline) * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::FILE* done = file;
    file = nullptr;
    const bool closed = std::fclose(done) == 0;
    jpeg_destroy_compress(&cinfo);
    if (!closed) {
        qWarning("Can't write image %s\n", path);
        return false;
    }
    return true;
}

// ---- Fractal relief ------------------------------------------------------------------------

void CImage::makeFractal(int w, int h, GLenum fmt)
{
    if (!allocate(w, h, fmt))
        return;
    const int bytes = int(bitsPerPixel / 8);
    const std::size_t total = std::size_t(w) * std::size_t(h);
    std::memset(pixels, 255, total * bytes);

    // The grid wraps around both edges, so the relief tiles seamlessly.
    std::vector<int32_t> grid(total, 0);
    const int xMask = w - 1;
    const int yMask = h - 1;
    auto at = [&](int x, int y) -> int32_t& {
        return grid[std::size_t(y & yMask) * std::size_t(w) + std::size_t(x & xMask)];
    };

    int amplitude = 512;
    int step = w;
    int half = step / 2;
    while (half > 0) {
        for (int u = 0; u < w; u += step)
            for (int v = 0; v < h; v += step) {
                at(u + half, v + half) = (at(u, v) + at(u + step, v) + at(u, v + step) + at(u + step, v + step)) / 4 +
                    std::rand() % (amplitude + 1) - amplitude / 2;
            }
        for (int u = 0; u < w; u += step)
            for (int v = 0; v < h; v += step) {
                at(u + half, v) += (at(u + half, v - half) + at(u + step, v) + at(u, v) + at(u + half, v + half)) / 4 +
                    std::rand() % (amplitude + 1) - amplitude / 2;
                at(u, v + half) += (at(u, v + step) + at(u - half, v + half) + at(u, v) + at(u + half, v + half)) / 4 +
                    std::rand() % (amplitude + 1) - amplitude / 2;
            }
        // Coarse features keep the full amplitude; only the finest passes get quieter.
        if (half < 16)
            amplitude /= 2;
        step = half;
        half /= 2;
    }

    for (int32_t& g : grid)
        if (g < 0)
            g /= 2;

    // Lit from the side: the slope to the next pixel in buffer order.
    for (std::size_t i = 0; i + 1 < total; ++i) {
        const unsigned char g = static_cast<unsigned char>(std::clamp(grid[i] - grid[i + 1] + 220, 0, 255));
        unsigned char* p = pixels + i * bytes;
        p[0] = g;
        if (bytes >= 3) {
            p[1] = g;
            p[2] = g;
        }
        if (bytes == 4)
            p[3] = 255;
    }
}

// ---- Mipmaps and upload --------------------------------------------------------------------

std::vector<MipLevel> fadingMipmapLevels(GLenum format, int width, int height, const unsigned char* pixels)
{
    std::vector<MipLevel> levels;
    const int channels = imageChannels(format);
    if (channels == 0 || width <= 0 || height <= 0 || !pixels)
        return levels;

    int n = 0;
    for (int side = std::min(width, height); side > 1; side /= 2)
        ++n;

    const unsigned char* previous = pixels;
    int pw = width;
    int ph = height;
    for (int i = 1; i <= n; ++i) {
        MipLevel level;
        level.width = pw / 2;
        level.height = ph / 2;
        level.pixels.resize(std::size_t(level.width) * std::size_t(level.height) * channels);

        // Farther levels blend toward white: in modulate mode a detail texture becomes
        // neutral with distance, an alpha texture opaque.
        const double t = double(i) / double(n);
        const double keep = smoothstep(1.0 - t);
        const double white = 255.0 * smoothstep(t);

        auto P = [&](int x, int y, int c) -> int {
            x = ((x % pw) + pw) % pw;
            y = ((y % ph) + ph) % ph;
            return previous[(std::size_t(y) * std::size_t(pw) + std::size_t(x)) * channels + c];
        };

        unsigned char* out = level.pixels.data();
        for (int y = 0; y < level.height; ++y)
            for (int x = 0; x < level.width; ++x)
                for (int c = 0; c < channels; ++c) {
                    const int x0 = 2 * x, y0 = 2 * y;
                    const int centre = P(x0, y0, c) + P(x0 + 1, y0, c) + P(x0, y0 + 1, c) + P(x0 + 1, y0 + 1, c);
                    const int sides = P(x0 - 1, y0, c) + P(x0 - 1, y0 + 1, c) + P(x0 + 2, y0, c) + P(x0 + 2, y0 + 1, c);
                    const int ends = P(x0, y0 - 1, c) + P(x0 + 1, y0 - 1, c) + P(x0, y0 + 2, c) + P(x0 + 1, y0 + 2, c);
                    const double filtered = centre / 8.0 + sides / 16.0 + ends / 16.0;
                    const double value = std::min(filtered * keep + white, 255.0);
                    *out++ = static_cast<unsigned char>(value);
                }

        levels.push_back(std::move(level));
        previous = levels.back().pixels.data();
        pw = levels.back().width;
        ph = levels.back().height;
    }
    return levels;
}

void buildFadingMipmaps(GLenum format, int width, int height, const unsigned char* pixels, int kind)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const GLenum dataFormat = pixelDataFormat(format);

    if (kind != 2) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GLint(format), width, height, dataFormat, GL_UNSIGNED_BYTE, pixels);
        return;
    }

    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, dataFormat, GL_UNSIGNED_BYTE, pixels);
    const std::vector<MipLevel> levels = fadingMipmapLevels(format, width, height, pixels);
    for (std::size_t i = 0; i < levels.size(); ++i)
        glTexImage2D(GL_TEXTURE_2D, GLint(i + 1), GLint(format), levels[i].width, levels[i].height, 0, dataFormat,
                     GL_UNSIGNED_BYTE, levels[i].pixels.data());
    // The chain stops where the smaller side reaches 1; for a non-square picture the larger
    // side has not, and without this limit OpenGL would treat the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size()));
}

void CImage::upload(int mode)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGenTextures(1, &textureId);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

    switch (mode) {
    case 2:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        buildFadingMipmaps(format, width, height, pixels, 1);
        break;
    case 4:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        buildFadingMipmaps(format, width, height, pixels, 2);
        break;
    case 5:
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        buildFadingMipmaps(format, width, height, pixels, 1);
        break;
    default: // mode 1: OpenGL's default wrap
        buildFadingMipmaps(format, width, height, pixels, 1);
        break;
    }

    if (!keepPixels) {
        delete[] pixels;
        pixels = nullptr;
    }
}

void ImageDeleter::operator()(CImage* image) const
{
    if (!image)
        return;
    image->release();
    delete image;
}

SharedImage SharedImage::make()
{
    SharedImage s;
    s.image = std::shared_ptr<CImage>(new CImage{}, ImageDeleter{});
    return s;
}
