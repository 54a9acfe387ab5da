// The surface-object pictures of the data builder, read back through the
// engine's own reader with the colour key on, as the kinds load them: what
// must be see-through is, and nothing else is.
#include "support/CImage.h"
#include "tools/databuilder/ObjectPictures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Alpha of each pixel as the engine sees the picture, top row first.
struct Keyed {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;
    std::uint8_t at(int x, int y) const { return alpha[std::size_t(y) * width + x]; }
    double opaqueShare(int x0, int y0, int x1, int y1) const
    {
        int opaque = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all)
                opaque += at(x, y) == 255;
        return double(opaque) / all;
    }
};

Keyed loadKeyed(const Picture& picture, const std::string& name)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/" + name;
    const Bytes bytes = encodeBmp(picture);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    CImage image;
    image.clear();
    Keyed k;
    if (!image.load(path, true))
        return k;
    k.width = image.width;
    k.height = image.height;
    k.alpha.resize(std::size_t(k.width) * k.height);
    for (int y = 0; y < k.height; ++y)
        for (int x = 0; x < k.width; ++x) // the reader keeps the bottom row first
            k.alpha[std::size_t(y) * k.width + x] = image.pixels[(std::size_t(k.height - 1 - y) * k.width + x) * 4 + 3];
    image.release();
    return k;
}

TEST(ObjectPictures, FacadeWindowsAreClearAndTheWallIsSolid)
{
    const Picture facade = makeFacadePicture(128);
    const Keyed k = loadKeyed(facade, "facade.bmp");
    ASSERT_EQ(k.width, 128);
    // The window panes (centre of each quarter of the window) are clear.
    EXPECT_EQ(k.at(50, 50), 0);
    EXPECT_EQ(k.at(78, 50), 0);
    EXPECT_EQ(k.at(50, 90), 0);
    // Wall around the window and the floor band are solid.
    EXPECT_EQ(k.opaqueShare(0, 0, 128, 15), 1.0);
    EXPECT_EQ(k.opaqueShare(0, 0, 15, 110), 1.0);
    // Ceilings and floors take the lower-left tenth: solid but for the key pixel.
    EXPECT_EQ(k.at(0, 127), 0);
    EXPECT_GE(k.opaqueShare(0, 115, 13, 128), 1.0 - 1.0 / (13 * 13) - 1e-9);
    // Between a quarter and three quarters of a bay is glass.
    const double glass = 1.0 - k.opaqueShare(0, 0, 128, 128);
    EXPECT_GT(glass, 0.25);
    EXPECT_LT(glass, 0.75);
}

TEST(ObjectPictures, PlantsStandOnAKeyedBackground)
{
    struct Case {
        const char* name;
        Picture picture;
        double minCover, maxCover;
    };
    const Case cases[] = {
        {"grass.bmp", makeGrassPicture(64), 0.1, 0.6},
        {"bush.bmp", makeBushPicture(64), 0.3, 0.8},
        {"conifer.bmp", makeConiferPicture(64), 0.25, 0.7},
    };
    for (const Case& c : cases) {
        const Keyed k = loadKeyed(c.picture, c.name);
        ASSERT_GT(k.width, 0) << c.name;
        // The corners are background; the middle of the bottom row is the plant's foot.
        EXPECT_EQ(k.at(0, 0), 0) << c.name;
        EXPECT_EQ(k.at(k.width - 1, 0), 0) << c.name;
        EXPECT_EQ(k.at(0, k.height - 1), 0) << c.name;
        EXPECT_EQ(k.at(k.width - 1, k.height - 1), 0) << c.name;
        EXPECT_EQ(k.at(k.width / 2, k.height - 1), 255) << c.name;
        const double cover = k.opaqueShare(0, 0, k.width, k.height);
        EXPECT_GT(cover, c.minCover) << c.name;
        EXPECT_LT(cover, c.maxCover) << c.name;
    }
}

TEST(ObjectPictures, RockIsSolidButForItsKeyPixel)
{
    const Keyed k = loadKeyed(makeRockPicture(128, 64), "rock.bmp");
    ASSERT_EQ(k.width, 128);
    int clear = 0;
    for (std::uint8_t a : k.alpha)
        clear += a == 0;
    EXPECT_EQ(clear, 1);
    EXPECT_EQ(k.at(0, 63), 0);
}

TEST(ObjectPictures, FilesAndContentAreFixed)
{
    const auto first = makeObjectPictures();
    const auto second = makeObjectPictures();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].fileName, second[i].fileName);
        EXPECT_EQ(first[i].picture.pixels, second[i].picture.pixels) << first[i].fileName;
        // No name may switch on the reader's glass alpha.
        EXPECT_EQ(first[i].fileName.find("glass"), std::string::npos);
    }
}

} // namespace
