// Choosing the reader by extension, the BMP path's colour key and glass alpha, and the JPEG
// reader's and writer's failures.
#include "support/CImage.h"

#include "common/MessageCapture.h"
#include "images_helpers.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

Bytes smallTga()
{
    return {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 10, 20, 30};
}

void saveQtImage(const QImage& image, const std::string& path, const char* format)
{
    ASSERT_TRUE(image.save(QString::fromStdString(path), format)) << path;
}

TEST(ImageLoad, ExtensionIsComparedExactly)
{
    // Every file below holds a valid picture; only its name decides that nothing
    // is read, and the warning says so by the file's name.
    ScratchDir dir;
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    struct Case {
        const char* name;
        const char* content; // "TGA" or a Qt writer format
    } cases[] = {
        {"upper.BMP", "BMP"},  {"mixed.Bmp", "BMP"}, {"upper.TGA", "TGA"}, {"long.jpeg", "JPEG"},
        {"upper.JPG", "JPEG"}, {"other.png", "PNG"}, {"noext", "BMP"},     {"bm", "BMP"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        if (std::string(c.content) == "TGA")
            writeBytes(path, smallTga());
        else
            saveQtImage(picture, path, c.content);

        MessageCapture cap;
        CImage image;
        EXPECT_FALSE(image.load(path, false)) << c.name;
        EXPECT_EQ(cap.messages(),
                  std::vector<std::string>{path +
                                           ": not a picture this engine reads (the name must "
                                           "end in bmp, tga or jpg)"})
            << c.name;
        EXPECT_EQ(image.pixels, nullptr) << c.name;
    }

    MessageCapture cap;
    CImage image;
    EXPECT_FALSE(image.load(static_cast<const char*>(nullptr), false));
    EXPECT_TRUE(cap.messages().empty());
}

TEST(ImageLoad, FileThatCannotBeReadWarnsWithItsPath)
{
    ScratchDir dir;
    writeBytes(dir.file("text.bmp"), {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.file("absent.bmp"), "Could not open texture file " + dir.file("absent.bmp")},
        {dir.file("text.bmp"), "Could not open texture file " + dir.file("text.bmp")},
        {dir.file("absent.tga"), "Could not open texture file " + dir.file("absent.tga")},
        {dir.file("absent.jpg"), "Can't open image " + dir.file("absent.jpg") + "\n"},
    };
    for (const Case& c : cases) {
        MessageCapture cap;
        CImage image;
        EXPECT_FALSE(image.load(c.path, true)) << c.path;
        EXPECT_TRUE(cap.contains(c.message)) << c.path;
    }
}

// ---- BMP: colour key and glass alpha -------------------------------------------------------

struct KeyedPixel {
    QRgb colour;
    int keyedAlpha; // with the colour key flag
    int glassAlpha; // in a "glass" picture
};

// The reference colour is the lower-left pixel, (30, 30, 30).
const KeyedPixel keyedPixels[] = {
    {qRgb(30, 30, 30), 0, 0}, // the reference colour itself
    {qRgb(39, 21, 30), 0, 9}, // at most 9 off in every channel: still keyed out
    {qRgb(40, 30, 30), 255, 10}, // 10 off in one channel: opaque
    {qRgb(30, 30, 20), 255, 10}, // below the reference counts the same
    {qRgb(230, 30, 30), 255, 200}, // glass alpha is the largest channel distance
    {qRgb(30, 255, 0), 255, 225},
};
constexpr int keyedCount = int(std::size(keyedPixels));

struct AlphaMode {
    const char* file;
    bool colourKey;
    int KeyedPixel::*alpha; // null: always opaque
};

void PrintTo(const AlphaMode& c, std::ostream* os)
{
    *os << c.file;
}

class BmpAlpha : public ::testing::TestWithParam<AlphaMode> { };

TEST_P(BmpAlpha, FollowsTheLowerLeftColour)
{
    const AlphaMode& mode = GetParam();
    // Both rows hold the pixels under test, so the reference colour is only at the lower
    // left; the upper-left pixel is white (225 from the reference) so that a picture read
    // upside down would key against the wrong corner.
    QImage picture(keyedCount, 2, QImage::Format_RGB32);
    for (int x = 0; x < keyedCount; ++x) {
        picture.setPixel(x, 0, keyedPixels[x].colour);
        picture.setPixel(x, 1, keyedPixels[x].colour);
    }
    const KeyedPixel white = {qRgb(255, 255, 255), 255, 225};
    picture.setPixel(0, 0, white.colour);
    ScratchDir dir;
    const std::string path = dir.file(mode.file);
    saveQtImage(picture, path, "BMP");

    CImage image;
    ASSERT_TRUE(image.load(path, mode.colourKey));
    EXPECT_EQ(image.format, GLenum(GL_RGBA));
    EXPECT_EQ(image.bitsPerPixel, 32u);
    ASSERT_EQ(image.width, keyedCount);
    ASSERT_EQ(image.height, 2);
    for (int row = 0; row < 2; ++row) // buffer row 0 is the picture's bottom
        for (int x = 0; x < keyedCount; ++x) {
            const KeyedPixel& p = row == 1 && x == 0 ? white : keyedPixels[x];
            const unsigned char* px = image.pixels + (row * keyedCount + x) * 4;
            EXPECT_EQ(px[0], qRed(p.colour));
            EXPECT_EQ(px[1], qGreen(p.colour));
            EXPECT_EQ(px[2], qBlue(p.colour));
            EXPECT_EQ(px[3], mode.alpha ? p.*mode.alpha : 255) << "row " << row << " pixel " << x;
        }
    image.release();
}

INSTANTIATE_TEST_SUITE_P(Modes, BmpAlpha,
                         ::testing::Values(AlphaMode{"plain.bmp", false, nullptr},
                                           AlphaMode{"keyed.bmp", true, &KeyedPixel::keyedAlpha},
                                           AlphaMode{"window_glass.bmp", false, &KeyedPixel::glassAlpha},
                                           // glass wins over the colour key
                                           AlphaMode{"glass_keyed.bmp", true, &KeyedPixel::glassAlpha}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(ImageLoad, ReloadingIntoALargerPictureReplacesTheBuffer)
{
    ScratchDir dir;
    QImage small(2, 2, QImage::Format_RGB32), large(64, 64, QImage::Format_RGB32);
    small.fill(qRgb(1, 2, 3));
    large.fill(qRgb(4, 5, 6));
    saveQtImage(small, dir.file("small.bmp"), "BMP");
    saveQtImage(large, dir.file("large.bmp"), "BMP");

    CImage image;
    ASSERT_TRUE(image.load(dir.file("small.bmp"), false));
    ASSERT_TRUE(image.load(dir.file("large.bmp"), false));
    ASSERT_EQ(image.width, 64);
    const std::size_t last = std::size_t(64 * 64 - 1) * 4;
    EXPECT_EQ(image.pixels[last], 4);
    EXPECT_EQ(image.pixels[last + 3], 255);
    image.release();
}

// ---- JPEG failures -------------------------------------------------------------------------

TEST(JpegRead, BrokenFilesFailWithLibjpegsMessage)
{
    struct Case {
        const char* name;
        Bytes data;
        const char* messagePart;
    } cases[] = {
        {"text.jpg", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "Not a JPEG file"},
        {"empty.jpg", {}, "Empty input file"},
        {"onlyStart.jpg", {0xFF, 0xD8}, "Premature end"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        writeBytes(path, c.data);
        MessageCapture cap;
        CImage image;
        EXPECT_FALSE(image.load(path, false)) << c.name;
        EXPECT_TRUE(cap.containsPart(c.messagePart))
            << c.name << ": " << (cap.messages().empty() ? "no message" : cap.messages().front());
        image.release();
    }
}

// Damaged or hostile headers are refused from their sizes alone, and a file cut
// short is not used as if whole; each warning names the file.
TEST(ImageLoad, DeclaredSizesAndCutFilesAreRefusedByName)
{
    ScratchDir dir;
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    saveQtImage(picture, dir.file("whole.bmp"), "BMP");
    saveQtImage(picture, dir.file("whole.jpg"), "JPEG");
    const Bytes bmp = readBytes(dir.file("whole.bmp"));
    const Bytes jpg = readBytes(dir.file("whole.jpg"));

    const auto put32 = [](Bytes b, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = static_cast<unsigned char>(v >> (8 * k));
        return b;
    };
    // The JPEG frame header (SOF0) holds height and width, big-endian.
    const auto jpegSized = [&](int w, int h) {
        Bytes b = jpg;
        for (std::size_t i = 0; i + 8 < b.size(); ++i)
            if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                b[i + 5] = static_cast<unsigned char>(h >> 8);
                b[i + 6] = static_cast<unsigned char>(h);
                b[i + 7] = static_cast<unsigned char>(w >> 8);
                b[i + 8] = static_cast<unsigned char>(w);
                break;
            }
        return b;
    };
    const std::size_t bmpSize = bmp.size();
    // Four by two pixels in runs of one palette entry (RLE8), end of bitmap last.
    const Bytes rle = [&] {
        const unsigned char runs[] = {4, 1, 0, 0, 4, 0, 0, 0, 0, 1};
        Bytes b(14 + 40 + 8, 0);
        b[0] = 'B';
        b[1] = 'M';
        b = put32(put32(b, 2, std::uint32_t(b.size() + sizeof runs)), 10, std::uint32_t(b.size()));
        b = put32(put32(put32(b, 14, 40), 18, 4), 22, 2);
        b[26] = 1;
        b[28] = 8;
        b = put32(put32(put32(b, 30, 1), 34, sizeof runs), 46, 2);
        b[58] = b[59] = b[60] = 255;
        b.insert(b.end(), runs, runs + sizeof runs);
        return b;
    }();
    struct Case {
        const char* name;
        Bytes data;
        std::string message; // after "<path>: "
    } cases[] = {
        {"cut.bmp", Bytes(bmp.begin(), bmp.begin() + bmpSize / 2),
         "BMP file cut short: " + std::to_string(bmpSize / 2) + " of " + std::to_string(bmpSize) + " bytes (" +
             std::to_string(bmpSize - bmpSize / 2) + " missing)"},
        {"huge.bmp", put32(put32(bmp, 18, 30000), 22, 20000),
         "BMP declares 30000 x 20000 pixels, more than this engine reads (16384 on a side, 64 megapixels)"},
        {"header.bmp", Bytes(bmp.begin(), bmp.begin() + 20), "BMP header cut short (20 bytes)"},
        {"huge.jpg", jpegSized(30000, 20000),
         "JPEG declares 30000 x 20000 pixels, more than this engine reads (16384 on a side, 64 megapixels)"},
        {"square.jpg", jpegSized(9000, 9000),
         "JPEG declares 9000 x 9000 pixels, more than this engine reads (16384 on a side, 64 megapixels)"},
        {"cut.jpg", Bytes(jpg.begin(), jpg.begin() + jpg.size() * 2 / 3), "JPEG file cut short: its data ends at row "},
        // Runs have no fixed length: the header's count of run bytes measures them.
        {"runs.bmp", Bytes(rle.begin(), rle.end() - 6), "BMP file cut short: 66 of 72 bytes (6 missing)"},
        {"picture.png", bmp, "not a picture this engine reads (the name must end in bmp, tga or jpg)"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        writeBytes(path, c.data);
        MessageCapture cap;
        CImage image;
        EXPECT_FALSE(image.load(path, false)) << c.name;
        EXPECT_TRUE(cap.containsPart(path + ": " + c.message))
            << c.name << ": " << (cap.messages().empty() ? "no message" : cap.messages().back());
        EXPECT_EQ(image.pixels, nullptr) << c.name;
        image.release();
    }
    CImage whole;
    EXPECT_TRUE(whole.load(dir.file("whole.jpg"), false));
    EXPECT_TRUE(whole.load(dir.file("whole.bmp"), false));
    writeBytes(dir.file("runs.bmp"), rle);
    EXPECT_TRUE(whole.load(dir.file("runs.bmp"), false));
    EXPECT_EQ(whole.width, 4);
    whole.release();
}

TEST(JpegWrite, RefusesWhatItCannotWrite)
{
    ScratchDir dir;
    CImage rgb, rgba, empty;
    rgb.allocate(4, 4, GL_RGB);
    std::fill(rgb.pixels, rgb.pixels + 48, 100);
    rgba.allocate(4, 4, GL_RGBA);
    std::fill(rgba.pixels, rgba.pixels + 64, 100);

    struct Case {
        const char* what;
        const CImage* image;
        std::string path;
    } cases[] = {
        {"missing folder", &rgb, dir.file("no/such/folder/frame.jpg")},
        {"four bytes per pixel", &rgba, dir.file("rgba.jpg")},
        {"no pixels", &empty, dir.file("empty.jpg")},
    };
    for (const Case& c : cases) {
        MessageCapture cap;
        EXPECT_FALSE(c.image->writeJPEG(c.path, 80)) << c.what;
        EXPECT_TRUE(cap.contains("Can't write image " + c.path + "\n")) << c.what;
        EXPECT_FALSE(fileExists(c.path)) << c.what;
    }
    rgb.release();
    rgba.release();
}

} // namespace
