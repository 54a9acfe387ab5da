// The TGA reader against hand-made files: what it accepts, the pixels it produces, and the
// exact warning for every way a file can be refused.
#include "support/CImage.h"

#include "common/MessageCapture.h"
#include "images_helpers.h"

#include <gtest/gtest.h>

namespace {

// An 18-byte TGA header (no ID field, no colour map, zero origin) followed by `body`.
Bytes tga(unsigned char type, int width, int height, int bits, const Bytes& body, unsigned char descriptor = 0)
{
    Bytes file = {0,
                  0,
                  type,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  0,
                  static_cast<unsigned char>(width & 255),
                  static_cast<unsigned char>(width >> 8),
                  static_cast<unsigned char>(height & 255),
                  static_cast<unsigned char>(height >> 8),
                  static_cast<unsigned char>(bits),
                  descriptor};
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes with(Bytes file, std::size_t index, unsigned char value)
{
    file[index] = value;
    return file;
}

Bytes truncated(Bytes file, std::size_t size)
{
    file.resize(size);
    return file;
}

struct TgaCase {
    const char* name;
    Bytes file;
    GLenum format;
    int width, height;
    Bytes pixels; // expected buffer, bottom row first
};

void PrintTo(const TgaCase& c, std::ostream* os)
{
    *os << c.name;
}

class TgaRead : public ::testing::TestWithParam<TgaCase> { };

TEST_P(TgaRead, GivesPixelsInBufferOrder)
{
    const TgaCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.file(std::string(c.name) + ".tga");
    writeBytes(path, c.file);

    MessageCapture cap;
    CImage image;
    ASSERT_TRUE(image.load(path, false));
    EXPECT_TRUE(cap.messages().empty());
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.bitsPerPixel, c.format == GL_RGB ? 24u : 32u);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + c.pixels.size()), c.pixels);
    image.release();
}

INSTANTIATE_TEST_SUITE_P(
    Files, TgaRead,
    ::testing::Values(
        // B,G,R in the file become R,G,B; rows stay in file order.
        TgaCase{"plain24",
                tga(2, 2, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                GL_RGB,
                2,
                2,
                {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
        TgaCase{"plain32", tga(2, 2, 1, 32, {1, 2, 3, 40, 5, 6, 7, 80}), GL_RGBA, 2, 1, {3, 2, 1, 40, 7, 6, 5, 80}},
        // A raw packet of 2, a run of 3, a raw packet of 1: exactly 3 x 2 pixels.
        TgaCase{"rle24",
                tga(10, 3, 2, 24, {1, 1, 2, 3, 4, 5, 6, 130, 7, 8, 9, 0, 10, 11, 12}),
                GL_RGB,
                3,
                2,
                {3, 2, 1, 6, 5, 4, 9, 8, 7, 9, 8, 7, 9, 8, 7, 12, 11, 10}},
        TgaCase{"rle32",
                tga(10, 2, 2, 32, {131, 1, 2, 3, 77}),
                GL_RGBA,
                2,
                2,
                {3, 2, 1, 77, 3, 2, 1, 77, 3, 2, 1, 77, 3, 2, 1, 77}},
        // The top-left origin bit is not honoured: the first file row stays the first buffer row.
        TgaCase{"topLeft", tga(2, 1, 2, 24, {1, 2, 3, 4, 5, 6}, 0x20), GL_RGB, 1, 2, {3, 2, 1, 6, 5, 4}},
        // Bytes after the picture (a TGA 2.0 footer, say) are not read.
        TgaCase{"trailer", tga(2, 1, 1, 24, {1, 2, 3, 9, 9, 9, 9}), GL_RGB, 1, 1, {3, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TgaFailure {
    const char* name;
    Bytes file;
    const char* message;
};

void PrintTo(const TgaFailure& c, std::ostream* os)
{
    *os << c.name;
}

class TgaRefused : public ::testing::TestWithParam<TgaFailure> { };

TEST_P(TgaRefused, WarnsAndLeavesNoPixels)
{
    const TgaFailure& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.file(std::string(c.name) + ".tga");
    writeBytes(path, c.file);

    MessageCapture cap;
    CImage image;
    EXPECT_FALSE(image.load(path, false));
    // Read from a file, the warning names it.
    EXPECT_TRUE(cap.contains(path + ": " + c.message))
        << (cap.messages().empty() ? "no message" : cap.messages().front());
    EXPECT_EQ(cap.messages().size(), 1u);
    EXPECT_EQ(image.pixels, nullptr);
}

const Bytes good24 = tga(2, 2, 2, 24, Bytes(12, 50));
const char* const typeMessage = "Invalid image: TGA file must be type 2 or type 10 ";

INSTANTIATE_TEST_SUITE_P(
    Files, TgaRefused,
    ::testing::Values(
        TgaFailure{"empty", {}, "Could not read file header"},
        TgaFailure{"shortHeader", truncated(good24, 11), "Could not read file header"},
        TgaFailure{"colourMapped", with(good24, 2, 1), typeMessage},
        TgaFailure{"greyscale", with(good24, 2, 3), typeMessage},
        TgaFailure{"rleColourMapped", with(good24, 2, 9), typeMessage},
        TgaFailure{"idField", with(good24, 0, 4), typeMessage},
        TgaFailure{"colourMapPresent", with(good24, 1, 1), typeMessage},
        TgaFailure{"xOrigin", with(good24, 8, 1), typeMessage},
        TgaFailure{"shortInfo", truncated(good24, 17), "Could not read info header"},
        TgaFailure{"zeroWidth", tga(2, 0, 2, 24, Bytes(12, 50)), "Invalid texture information"},
        TgaFailure{"zeroHeight", tga(2, 2, 0, 24, Bytes(12, 50)), "Invalid texture information"},
        TgaFailure{"sixteenBits", tga(2, 2, 2, 16, Bytes(8, 50)), "Invalid texture information"},
        TgaFailure{"eightBits", tga(2, 2, 2, 8, Bytes(4, 50)), "Invalid texture information"},
        TgaFailure{"shortBody", truncated(good24, 18 + 11), "Could not read image data"},
        TgaFailure{"rleShortRawPacket", tga(10, 2, 2, 24, {3, 1, 2, 3, 4, 5, 6}), "Could not read image data"},
        TgaFailure{"rleEndsEarly", tga(10, 2, 2, 24, {129, 1, 2, 3}), "Could not read RLE header"},
        TgaFailure{"rleRunWithoutPixel", tga(10, 2, 2, 24, {129, 1, 2, 3, 129}), "Could not read from file"},
        TgaFailure{"rleRawPastEnd", tga(10, 2, 2, 24, {2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 1, 1, 1, 1, 1, 1}),
                   "Too many pixels read"},
        TgaFailure{"rleRunPastEnd", tga(10, 2, 2, 24, {129, 1, 2, 3, 130, 4, 5, 6}), "Too many pixels read"},
        // Headers that claim 65535 x 65535 pixels over a few bytes of data fail like any short
        // file, without first reserving the 17 GB the header asks for.
        TgaFailure{"hugePlain", tga(2, 65535, 65535, 32, Bytes(64, 1)), "Could not read image data"},
        TgaFailure{"hugeRle", tga(10, 65535, 65535, 32, {255, 1, 2, 3, 4, 255, 1, 2, 3, 4}),
                   "Could not read RLE header"},
        TgaFailure{"hugeRleRawPacket", tga(10, 65535, 65535, 24, {127, 1, 2, 3}), "Could not read image data"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TgaFile, MissingFileWarnsWithItsPath)
{
    ScratchDir dir;
    const std::string path = dir.file("absent.tga");
    MessageCapture cap;
    CImage image;
    EXPECT_FALSE(image.load(path, false));
    EXPECT_TRUE(cap.contains("Could not open texture file " + path));
}

TEST(TgaFile, FailedReadReplacesEarlierPicture)
{
    // A record reused for a second file must not keep the first file's pixels as if they
    // belonged to the failed one.
    ScratchDir dir;
    const std::string good = dir.file("good.tga");
    const std::string bad = dir.file("bad.tga");
    writeBytes(good, good24);
    writeBytes(bad, truncated(good24, 20));
    MessageCapture cap;
    CImage image;
    ASSERT_TRUE(image.load(good, false));
    EXPECT_FALSE(image.load(bad, false));
    EXPECT_EQ(image.pixels, nullptr);
}

} // namespace
