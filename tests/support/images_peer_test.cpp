// Our readers and JPEG writer against ImageMagick, an independent implementation: files that
// `convert` writes must give the pixels `convert` itself decodes from them, and files we
// write must decode, in ImageMagick, to the picture the right way up.
#include "support/CImage.h"

#include "common/MessageCapture.h"
#include "images_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int W = 7; // odd, so BMP rows need padding and TGA rows do not
constexpr int H = 4;

// A picture with distinct pixels and one uniform row (so run-length files hold both packet
// kinds), rows top first as ImageMagick's raw RGBA format wants them.
Bytes referenceRgba()
{
    Bytes out;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (y == 2) {
                out.insert(out.end(), {200, 100, 50, 128});
                continue;
            }
            out.push_back(static_cast<unsigned char>(30 * x + 7));
            out.push_back(static_cast<unsigned char>(60 * y + 11));
            out.push_back(static_cast<unsigned char>((x * y * 37 + 3) % 256));
            out.push_back(static_cast<unsigned char>(255 - 20 * x - 10 * y));
        }
    return out;
}

class ImageMagickPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!imageMagickAvailable())
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        ASSERT_TRUE(dir.valid());
        reference = dir.file("reference.rgba");
        writeBytes(reference, referenceRgba());
    }

    // Decodes `file` with ImageMagick into raw RGBA bytes, rows in the order it reads them.
    Bytes decodeWithImageMagick(const std::string& file)
    {
        const std::string raw = dir.file("decoded.rgba");
        EXPECT_TRUE(convert(file + " -depth 8 RGBA:" + raw));
        return readBytes(raw);
    }

    ScratchDir dir;
    std::string reference;
};

struct PeerFile {
    const char* name;
    const char* options; // how convert writes the file
    const char* file;
    const char* writer; // ImageMagick's output format prefix, e.g. "BMP3:"; empty: from the name
    GLenum format;
    bool bottomUp; // true: ImageMagick's first row is our last (a bottom-up file read the right way up)
};

void PrintTo(const PeerFile& c, std::ostream* os)
{
    *os << c.name;
}

class ReadsImageMagickFiles : public ImageMagickPeer, public ::testing::WithParamInterface<PeerFile> { };

TEST_P(ReadsImageMagickFiles, SamePixels)
{
    const PeerFile& c = GetParam();
    const std::string file = dir.file(c.file);
    ASSERT_TRUE(convert("-size 7x4 -depth 8 RGBA:" + reference + " " + c.options + " " + c.writer + file));
    const Bytes expected = decodeWithImageMagick(file);
    ASSERT_EQ(expected.size(), std::size_t(W * H * 4));

    MessageCapture cap;
    CImage image;
    ASSERT_TRUE(image.load(file, false)) << (cap.messages().empty() ? "" : cap.messages().front());
    ASSERT_EQ(image.width, W);
    ASSERT_EQ(image.height, H);
    EXPECT_EQ(image.format, c.format);
    const int channels = c.format == GL_RGBA ? 4 : 3;
    for (int row = 0; row < H; ++row)
        for (int x = 0; x < W; ++x)
            for (int ch = 0; ch < channels; ++ch) {
                const int peerRow = c.bottomUp ? H - 1 - row : row;
                const int want = expected[std::size_t((peerRow * W + x) * 4 + ch)];
                const int got = image.pixels[(row * W + x) * channels + ch];
                ASSERT_EQ(got, want) << "row " << row << " x " << x << " channel " << ch;
            }
    image.release();
}

// Both TGA readers take the rows in file order, whatever the origin bit says; BMP files are
// bottom-up and Qt reads them the right way up, so our buffer (bottom row first) is reversed
// against ImageMagick's top-first rows.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadsImageMagickFiles,
    ::testing::Values(PeerFile{"tga32", "", "plain32.tga", "", GL_RGBA, false},
                      PeerFile{"tga24", "-alpha off", "plain24.tga", "", GL_RGB, false},
                      PeerFile{"rle32", "-compress RLE", "rle32.tga", "", GL_RGBA, false},
                      PeerFile{"rle24", "-alpha off -compress RLE", "rle24.tga", "", GL_RGB, false},
                      // The BMP path always gives RGBA; without colour key its alpha is 255,
                      // as ImageMagick reports for a picture without alpha.
                      PeerFile{"bmp3", "-alpha off -type TrueColor", "old.bmp", "BMP3:", GL_RGBA, true},
                      PeerFile{"bmp4", "-alpha off -type TrueColor", "new.bmp", "", GL_RGBA, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageMagickPeer, JpegDecodesLikeImageMagick)
{
    // 37 x 23: not a whole number of 8 x 8 or 16 x 16 blocks.
    Bytes rgb;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            rgb.insert(rgb.end(),
                       {static_cast<unsigned char>(x * 7), static_cast<unsigned char>(y * 11),
                        static_cast<unsigned char>((x + y) * 5)});
    const std::string raw = dir.file("gradient.rgb");
    writeBytes(raw, rgb);

    for (const char* options : {"-quality 90", "-colorspace Gray -type Grayscale -quality 90", "-interlace Plane"}) {
        SCOPED_TRACE(options);
        const std::string file = dir.file("gradient.jpg");
        ASSERT_TRUE(convert("-size 37x23 -depth 8 RGB:" + raw + " " + options + " " + file));
        const Bytes expected = decodeWithImageMagick(file);
        ASSERT_EQ(expected.size(), std::size_t(37 * 23 * 4));

        CImage image;
        ASSERT_TRUE(image.load(file, false));
        ASSERT_EQ(image.width, 37);
        ASSERT_EQ(image.height, 23);
        EXPECT_EQ(image.format, GLenum(GL_RGB));
        EXPECT_EQ(image.bitsPerPixel, 24u); // greyscale files too: expanded to R = G = B
        int worst = 0;
        for (int row = 0; row < 23; ++row)
            for (int x = 0; x < 37; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const int want = expected[std::size_t(((22 - row) * 37 + x) * 4 + ch)];
                    const int got = image.pixels[(row * 37 + x) * 3 + ch];
                    worst = std::max(worst, std::abs(got - want));
                }
        // Same library underneath, but ImageMagick may pick another IDCT; allow rounding only.
        EXPECT_LE(worst, 2);
        image.release();
    }
}

TEST_F(ImageMagickPeer, WrittenJpegIsUprightBaselineAndFaithful)
{
    // Buffer rows are bottom first: the lower half is dark, the upper half light.
    const int w = 32, h = 16;
    CImage image;
    ASSERT_NE(image.allocate(w, h, GL_RGB), nullptr);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w * 3; ++x)
            image.pixels[row * w * 3 + x] = row < h / 2 ? 20 : 230;
    const std::string file = dir.file("frame.jpg");
    ASSERT_TRUE(image.writeJPEG(file, 80));

    const Bytes data = readBytes(file);
    bool baseline = false, progressive = false;
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        baseline |= data[i] == 0xFF && data[i + 1] == 0xC0;
        progressive |= data[i] == 0xFF && data[i + 1] == 0xC2;
    }
    EXPECT_TRUE(baseline);
    EXPECT_FALSE(progressive);

    const Bytes decoded = decodeWithImageMagick(file);
    ASSERT_EQ(decoded.size(), std::size_t(w * h * 4));
    EXPECT_GT(decoded[0], 200) << "the file's first row must be the picture's top";
    EXPECT_LT(decoded[std::size_t((h - 1) * w * 4)], 50);

    // And our own reader brings it back the way it was written.
    CImage back;
    ASSERT_TRUE(back.load(file, false));
    ASSERT_EQ(back.width, w);
    ASSERT_EQ(back.height, h);
    for (int row = 0; row < h; ++row)
        EXPECT_NEAR(back.pixels[row * w * 3 + 5], row < h / 2 ? 20 : 230, 6) << "row " << row;
    image.release();
    back.release();
}

} // namespace
