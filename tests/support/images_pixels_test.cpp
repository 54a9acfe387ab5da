// The pixel work that needs no OpenGL: buffer sizes per format, the mipmap chain that fades
// toward white, and the fractal relief.
#include "support/CImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

TEST(ImageAllocate, SizesFollowTheFormat)
{
    struct Case {
        GLenum format;
        uint32_t bits;
    } cases[] = {
        {GL_ALPHA, 8}, {GL_LUMINANCE, 8}, {GL_INTENSITY, 8}, {GL_LUMINANCE_ALPHA, 16}, {GL_RGB, 24}, {GL_RGBA, 32},
    };
    for (const Case& c : cases) {
        CImage image;
        unsigned char* p = image.allocate(5, 3, c.format);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p, image.pixels);
        EXPECT_EQ(image.bitsPerPixel, c.bits) << c.format;
        EXPECT_EQ(image.width, 5);
        EXPECT_EQ(image.height, 3);
        EXPECT_EQ(image.format, c.format);
        // Touch the last byte of the claimed size: a short buffer shows up under the sanitizers.
        p[5 * 3 * c.bits / 8 - 1] = 1;
        image.release();
        EXPECT_EQ(image.pixels, nullptr);
    }

    CImage image;
    EXPECT_EQ(image.allocate(4, 4, GL_DEPTH_COMPONENT), nullptr);
    EXPECT_EQ(image.allocate(0, 4, GL_RGB), nullptr);
}

// ---- Fading mipmaps ------------------------------------------------------------------------

std::vector<unsigned char> pattern(int width, int height, int channels)
{
    std::vector<unsigned char> p(std::size_t(width) * height * channels);
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<unsigned char>((i * 7919 + (i >> 9) * 31) % 251);
    return p;
}

// The wrapped 4 x 4 filter, written out from its weights: 1/8 for the 2 x 2 block under the
// new texel, 1/16 for the two texels on each of its four sides.
double filtered(const MipLevel& p, int channels, int x, int y, int c)
{
    auto at = [&](int px, int py) {
        px = (px + p.width) % p.width;
        py = (py + p.height) % p.height;
        return double(p.pixels[(std::size_t(py) * p.width + px) * channels + c]);
    };
    const int x0 = 2 * x, y0 = 2 * y;
    double block = at(x0, y0) + at(x0 + 1, y0) + at(x0, y0 + 1) + at(x0 + 1, y0 + 1);
    double sides = at(x0 - 1, y0) + at(x0 - 1, y0 + 1) + at(x0 + 2, y0) + at(x0 + 2, y0 + 1) + at(x0, y0 - 1) +
        at(x0 + 1, y0 - 1) + at(x0, y0 + 2) + at(x0 + 1, y0 + 2);
    return block / 8 + sides / 16;
}

TEST(FadingMipmaps, LevelTableOfA256SquarePicture)
{
    const auto picture = pattern(256, 256, 4);
    const auto levels = fadingMipmapLevels(GL_RGBA, 256, 256, picture.data());
    ASSERT_EQ(levels.size(), 8u); // levels 1 ... 8 beside the picture itself
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].width, 256 >> (i + 1));
        EXPECT_EQ(levels[i].height, 256 >> (i + 1));
        EXPECT_EQ(levels[i].pixels.size(), std::size_t(levels[i].width * levels[i].height * 4));
    }
    // The coarsest level is pure white in every channel, alpha included.
    EXPECT_EQ(levels[7].pixels, std::vector<unsigned char>(4, 255));

    // Level 4 sits halfway: smoothstep(1/2) = 1/2, so it is the filtered level 3 mixed half
    // and half with white.
    const MipLevel& level3 = levels[2];
    const MipLevel& level4 = levels[3];
    for (int y = 0; y < level4.height; ++y)
        for (int x = 0; x < level4.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int expected = int(filtered(level3, 4, x, y, c) * 0.5 + 127.5);
                ASSERT_EQ(level4.pixels[(std::size_t(y) * level4.width + x) * 4 + c], expected)
                    << x << "," << y << " channel " << c;
            }
}

TEST(FadingMipmaps, FilterWrapsAroundTheEdges)
{
    // A black picture with one bright texel on an edge. On level 1 (keep 245/256 of the
    // filtered value, add 255 * 11/256 of white) a texel that sees nothing of it reads 10;
    // one that sees it at weight 1/16 reads 20, at weight 1/8 reads 30. The texels on the far
    // side of the picture see it only through the wrap.
    struct Case {
        const char* name;
        int brightX, brightY;
        std::map<std::pair<int, int>, int> lit; // level-1 texel -> value
    } cases[] = {
        {"rightEdge", 255, 0, {{{0, 0}, 20}, {{127, 0}, 30}, {{127, 127}, 20}}},
        {"topEdge", 0, 255, {{{0, 0}, 20}, {{0, 127}, 30}, {{127, 127}, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> picture(256 * 256, 0);
        picture[std::size_t(c.brightY) * 256 + c.brightX] = 160;
        const auto levels = fadingMipmapLevels(GL_LUMINANCE, 256, 256, picture.data());
        ASSERT_FALSE(levels.empty());
        const MipLevel& level1 = levels[0];
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const auto found = c.lit.find({x, y});
                const int expected = found == c.lit.end() ? 10 : found->second;
                ASSERT_EQ(level1.pixels[std::size_t(y) * 128 + x], expected) << x << "," << y;
            }
    }
}

TEST(FadingMipmaps, ChainEndsWhereTheSmallerSideReachesOne)
{
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> sizes;
    } cases[] = {
        {256, 32, {{128, 16}, {64, 8}, {32, 4}, {16, 2}, {8, 1}}},
        {4, 16, {{2, 8}, {1, 4}}},
        {6, 3, {{3, 1}}},
        {1, 1, {}},
    };
    for (const Case& c : cases) {
        const auto picture = pattern(c.width, c.height, 1);
        const auto levels = fadingMipmapLevels(GL_ALPHA, c.width, c.height, picture.data());
        std::vector<std::pair<int, int>> sizes;
        for (const MipLevel& l : levels)
            sizes.emplace_back(l.width, l.height);
        EXPECT_EQ(sizes, c.sizes) << c.width << " x " << c.height;
        if (!levels.empty())
            EXPECT_TRUE(std::all_of(levels.back().pixels.begin(), levels.back().pixels.end(),
                                    [](unsigned char v) { return v == 255; }));
    }
}

TEST(FadingMipmaps, NothingForUnknownFormatsOrMissingPixels)
{
    const auto picture = pattern(8, 8, 4);
    EXPECT_TRUE(fadingMipmapLevels(GL_DEPTH_COMPONENT, 8, 8, picture.data()).empty());
    EXPECT_TRUE(fadingMipmapLevels(GL_RGBA, 8, 8, nullptr).empty());
    EXPECT_TRUE(fadingMipmapLevels(GL_RGBA, 0, 8, picture.data()).empty());
}

// ---- Fractal relief ------------------------------------------------------------------------

std::vector<unsigned char> fractal(unsigned seed, int width, int height, GLenum format)
{
    std::srand(seed);
    CImage image;
    image.makeFractal(width, height, format);
    std::vector<unsigned char> out(image.pixels, image.pixels + std::size_t(width) * height * image.bitsPerPixel / 8);
    image.release();
    return out;
}

TEST(Fractal, SameSeedSamePicture)
{
    EXPECT_EQ(fractal(42, 256, 256, GL_LUMINANCE), fractal(42, 256, 256, GL_LUMINANCE));
    EXPECT_NE(fractal(42, 256, 256, GL_LUMINANCE), fractal(43, 256, 256, GL_LUMINANCE));
}

TEST(Fractal, DrawsOneNumberPerCentreAndEdgeOfEveryPass)
{
    // Three draws per cell per pass, cells of side 256, 128 ... 2 over the picture: for a
    // 256 x 256 picture 3 * (1 + 4 + ... + 4^7) = 65535; for 256 x 32 the rows stop at 32,
    // 3 * (1 + 2 + 4 + 8 + 32 + 128 + 512 + 2048) = 8205. Whoever draws next from the shared
    // generator sees exactly what follows.
    struct Case {
        int width, height;
        GLenum format;
        int draws;
    } cases[] = {{256, 256, GL_LUMINANCE, 65535}, {256, 32, GL_RGBA, 8205}, {2, 2, GL_RGB, 3}};
    for (const Case& c : cases) {
        std::srand(7);
        for (int i = 0; i < c.draws; ++i)
            std::rand();
        const int expectedNext = std::rand();
        fractal(7, c.width, c.height, c.format);
        EXPECT_EQ(std::rand(), expectedNext) << c.width << " x " << c.height;
    }
}

// The relief written out from its description, with the amplitude of each pass taken from
// a table (512 down to the pass with half = 8, then 256, 128, 64) rather than from a halving
// rule, so a wrong threshold in the picture code shows up as different pixels. The table
// holds for pictures at least 16 wide, where the pass with half = 8 exists.
std::vector<unsigned char> referenceRelief(unsigned seed, int width, int height, int bytes)
{
    std::srand(seed);
    std::vector<long> grid(std::size_t(width) * height, 0);
    auto g = [&](int x, int y) -> long& {
        x = ((x % width) + width) % width;
        y = ((y % height) + height) % height;
        return grid[std::size_t(y) * width + x];
    };
    auto amplitudeFor = [](int half) { return half >= 8 ? 512 : half == 4 ? 256 : half == 2 ? 128 : 64; };
    for (int step = width; step >= 2; step /= 2) {
        const int half = step / 2;
        const int a = amplitudeFor(half);
        auto noise = [&] { return long(std::rand() % (a + 1)) - a / 2; };
        for (int u = 0; u < width; u += step)
            for (int v = 0; v < height; v += step)
                g(u + half, v + half) =
                    (g(u, v) + g(u + step, v) + g(u, v + step) + g(u + step, v + step)) / 4 + noise();
        for (int u = 0; u < width; u += step)
            for (int v = 0; v < height; v += step) {
                g(u + half, v) +=
                    (g(u + half, v - half) + g(u + step, v) + g(u, v) + g(u + half, v + half)) / 4 + noise();
                g(u, v + half) +=
                    (g(u, v + step) + g(u - half, v + half) + g(u, v) + g(u + half, v + half)) / 4 + noise();
            }
    }
    std::vector<unsigned char> out(grid.size() * bytes, 255);
    for (long& v : grid)
        if (v < 0)
            v /= 2;
    for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
        const auto lit = static_cast<unsigned char>(std::clamp(grid[i] - grid[i + 1] + 220, 0L, 255L));
        for (int c = 0; c < std::min(bytes, 3); ++c)
            out[i * bytes + c] = lit;
    }
    return out;
}

TEST(Fractal, MatchesTheReliefByPassAndAmplitude)
{
    struct Case {
        int width, height;
        GLenum format;
        int bytes;
    } cases[] = {{16, 16, GL_LUMINANCE, 1}, {64, 64, GL_LUMINANCE, 1}, {256, 32, GL_RGBA, 4}, {32, 128, GL_RGB, 3}};
    for (const Case& c : cases)
        for (unsigned seed : {1u, 2024u})
            EXPECT_EQ(fractal(seed, c.width, c.height, c.format), referenceRelief(seed, c.width, c.height, c.bytes))
                << c.width << " x " << c.height << " seed " << seed;
}

TEST(Fractal, ChannelsOfTheRingPicture)
{
    // 256 x 32 RGBA as the rings use it: grey relief in R, G, B, opaque, the last pixel white.
    const auto p = fractal(5, 256, 32, GL_RGBA);
    ASSERT_EQ(p.size(), std::size_t(256 * 32 * 4));
    int distinct = 0;
    for (std::size_t i = 0; i < p.size(); i += 4) {
        ASSERT_EQ(p[i], p[i + 1]);
        ASSERT_EQ(p[i], p[i + 2]);
        ASSERT_EQ(p[i + 3], 255);
        distinct += i > 0 && p[i] != p[i - 4];
    }
    EXPECT_EQ(p[p.size() - 4], 255);
    EXPECT_GT(distinct, 1000) << "a relief, not a flat picture";
}

} // namespace
