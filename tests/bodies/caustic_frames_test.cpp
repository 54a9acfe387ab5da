// The caustic frames: the single-channel SGI reader on good and bad bytes,
// the data builder's frames, and the end of the program on a bad frame.
#include "bodies/BodyTestWorld.h"
#include "bodies/CausticFrames.h"
#include "common/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using testworld::sgiBytes;
using testworld::SgiOptions;

namespace {

// Reads the whole file into memory. A path that cannot be opened gives an empty vector, because
// the iterators then start at the end.
std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The byte offset of row r's start in a run-length file's table.
std::size_t rowStartEntry(std::size_t r)
{
    // The first row-start entry sits right after the 512-byte header, with 4 big-endian bytes per
    // row; for example, r = 2 gives 520. In a one-channel file the length table follows the
    // `height` start entries, so entry `h + 1` is row 1's length.
    return 512 + 4 * r;
}

} // namespace

// Each row of the 37-wide pattern encodes as a repeat run of 12 (columns below 37 / 3 hold 40 +
// seed), then a literal run of the remaining 25 noise bytes, then the ending zero. One row
// therefore exercises both kinds of run.
TEST(CausticFrames, DecodesVerbatimAndRunLengthPictures)
{
    const int w = 37, h = 5;
    const std::vector<std::uint8_t> pixels = testworld::patternPixels(w, h, 3);
    for (const bool rle : {false, true}) {
        GreyPicture picture;
        const std::vector<std::uint8_t> bytes = sgiBytes(w, h, pixels, SgiOptions{.runLength = rle});
        // The decoded pixels must come back in the order they were given, first row of the file
        // first, for both storage modes.
        ASSERT_EQ(decodeSgiImage(bytes.data(), bytes.size(), picture), SgiError::None) << (rle ? "rle" : "verbatim");
        EXPECT_EQ(picture.width, w);
        EXPECT_EQ(picture.height, h);
        EXPECT_EQ(picture.pixels, pixels) << (rle ? "rle" : "verbatim");
    }
}

TEST(CausticFrames, RunLengthRowThatEndsEarlyLeavesTheRestBlack)
{
    std::vector<std::uint8_t> bytes = sgiBytes(4, 1, {9, 9, 9, 9});
    // Row 0 holds "4 × 9, end"; make it "2 × 9, end".
    const std::size_t start = (std::size_t(bytes[512]) << 24) | (bytes[513] << 16) | (bytes[514] << 8) | bytes[515];
    // The generated row is `4, 9, 0`, starting at 520 (the header plus one start entry and one
    // length entry). Rewriting its control byte to 2 ends the row after two pixels. The last two
    // pixels must stay zero rather than be rejected.
    bytes[start] = 2;
    GreyPicture picture;
    ASSERT_EQ(decodeSgiImage(bytes.data(), bytes.size(), picture), SgiError::None);
    EXPECT_EQ(picture.pixels, (std::vector<std::uint8_t>{9, 9, 0, 0}));
}

TEST(CausticFrames, RejectsMalformedFiles)
{
    const int w = 8, h = 4;
    const std::vector<std::uint8_t> pixels = testworld::patternPixels(w, h, 1);
    const std::vector<std::uint8_t> good = sgiBytes(w, h, pixels);
    const std::vector<std::uint8_t> verbatim = sgiBytes(w, h, pixels, SgiOptions{.runLength = false});

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // Eleven bytes: one short of the 12-byte header that the decoder needs.
    cases.push_back({"shorter than the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 11)});
    // The writer repeats the same rows for every channel, so this file is otherwise well formed.
    // It is rejected for having three channels alone.
    cases.push_back({"three channels", sgiBytes(w, h, pixels, SgiOptions{.zsize = 3})});
    // Only the magic number differs from the good file.
    cases.push_back({"not an SGI file", sgiBytes(w, h, pixels, SgiOptions{.magic = 0x4D4D})});
    cases.push_back({"two bytes per channel", sgiBytes(w, h, pixels, SgiOptions{.bytesPerChannel = 2})});
    // Storage byte 2 is neither verbatim (0) nor run-length (1).
    cases.push_back({"unknown storage", sgiBytes(w, h, pixels, SgiOptions{.runLength = false, .storage = 2})});
    // Width zero still gets four rows of a lone ending byte, so the file is rejected for having no
    // pixels, not for being short.
    cases.push_back({"no pixels", sgiBytes(0, h, {})});
    // The start table (16 bytes for four rows) is complete, but only 3 of the 16 length-table
    // bytes remain.
    cases.push_back({"row tables cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 512 + 4 * h + 3)});
    // Rows are written in order, so cutting two bytes removes the end of the last row, including
    // its ending zero.
    cases.push_back({"last row cut", std::vector<std::uint8_t>(good.begin(), good.end() - 2)});
    // One byte short of the 8 × 4 verbatim pixels.
    cases.push_back({"verbatim rows cut", std::vector<std::uint8_t>(verbatim.begin(), verbatim.end() - 1)});
    {
        std::vector<std::uint8_t> b = good;
        testworld::putBE32(b, rowStartEntry(2), std::uint32_t(b.size() + 100));
        cases.push_back({"row starts after the end", b});
    }
    {
        std::vector<std::uint8_t> b = good;
        // A length of almost 4 GiB for row 1; only this entry changes, so the start still points
        // inside the file.
        testworld::putBE32(b, rowStartEntry(h + 1), 0xFFFFFFF0u); // row 1's length
        cases.push_back({"row length past the end", b});
    }
    {
        // A repeat run longer than the row.
        std::vector<std::uint8_t> b = sgiBytes(w, 1, std::vector<std::uint8_t>(w, 7));
        const std::size_t start = (std::size_t(b[512]) << 24) | (b[513] << 16) | (b[514] << 8) | b[515];
        // Eight 7s encode as `8, 7, 0`; a control byte of 9 asks for one pixel more than the row
        // holds.
        b[start] = std::uint8_t(w + 1);
        cases.push_back({"repeat run overflows the row", b});
    }
    {
        // A literal run longer than the row.
        std::vector<std::uint8_t> row = {std::uint8_t(0x80 | (w + 2))};
        row.insert(row.end(), w + 2, 5);
        row.push_back(0);
        std::vector<std::uint8_t> b = sgiBytes(w, 1, std::vector<std::uint8_t>(w, 7));
        // Drops the generated row, keeping the header and the two one-row table entries, so a
        // hand-made row can follow at 520.
        b.resize(512 + 8);
        testworld::putBE32(b, 512, 520);
        // The row is 12 bytes: the control byte `0x8A`, ten literal 5s and the ending zero.
        testworld::putBE32(b, 516, std::uint32_t(row.size()));
        b.insert(b.end(), row.begin(), row.end());
        cases.push_back({"literal run overflows the row", b});
    }
    {
        // A literal run whose bytes go past the row's recorded length.
        std::vector<std::uint8_t> b = sgiBytes(w, 1, std::vector<std::uint8_t>(w, 7));
        b.resize(512 + 8);
        // The control byte `0x84` asks for four literal bytes, but the recorded length of 3 covers
        // only two of them.
        const std::vector<std::uint8_t> row = {0x84, 1, 2};
        testworld::putBE32(b, 512, 520);
        testworld::putBE32(b, 516, std::uint32_t(row.size()));
        b.insert(b.end(), row.begin(), row.end());
        // These padding bytes keep the read inside the file, so only the row's own recorded length
        // can reveal the overrun.
        b.insert(b.end(), 10, 0); // bytes exist in the file, but not in the row
        cases.push_back({"literal run past its row", b});
    }

    // Every case must be refused with `Malformed`; the case name is printed for the one that is
    // not.
    for (const Case& c : cases) {
        GreyPicture picture;
        EXPECT_EQ(decodeSgiImage(c.bytes.data(), c.bytes.size(), picture), SgiError::Malformed) << c.what;
    }
}

TEST(CausticFrames, TheBuildersFramesLoadAndMatchImageMagick)
{
    GreyPicture first;
    for (int c = 0; c < 32; ++c) {
        // These frames come from the source tree's data, not from the test world's generated
        // frames.
        const std::string path = sourcePath(causticFramePath(c));
        ASSERT_TRUE(std::filesystem::exists(path)) << path << " is made by the data builder (velmora-data)";
        const std::vector<std::uint8_t> bytes = readBytes(path);
        GreyPicture picture;
        ASSERT_EQ(decodeSgiImage(bytes.data(), bytes.size(), picture), SgiError::None) << path;
        EXPECT_GT(picture.width, 0);
        if (c == 0) {
            // Frame 0 sets the size all others must match, and later serves as the picture
            // compared with ImageMagick.
            first = picture;
        } else {
            EXPECT_EQ(picture.width, first.width);
            EXPECT_EQ(picture.height, first.height);
            // Each frame must differ from frame 0, or the water would not animate.
            EXPECT_NE(picture.pixels, first.pixels) << "frame " << c << " should move";
        }
    }

    // An independent reader: ImageMagick's grey bytes, top row first.
    const std::string out = testworld::makeTempDir("caustic-peer") + "/frame.gray";
    const std::string command =
        "convert 'sgi:" + sourcePath(causticFramePath(0)) + "' -depth 8 'gray:" + out + "' 2>/dev/null";
    // Any failure of the command, including a missing convert, skips the check instead of failing
    // it.
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "ImageMagick's convert is not available";
    const std::vector<std::uint8_t> peer = readBytes(out);
    // Removes the temporary directory made for the converted file.
    std::filesystem::remove_all(std::filesystem::path(out).parent_path());
    ASSERT_EQ(peer.size(), first.pixels.size());
    for (int row = 0; row < first.height; ++row) {
        const auto* ours = first.pixels.data() + std::size_t(row) * first.width;
        // The decoder keeps the file's row order, while ImageMagick writes the top row first. Row
        // r is therefore compared with ImageMagick's row `height - 1 - r`.
        const auto* theirs = peer.data() + std::size_t(first.height - 1 - row) * first.width;
        ASSERT_TRUE(std::equal(ours, ours + first.width, theirs)) << "row " << row;
    }
}

TEST(CausticFramesDeathTest, MissingOrBadFrameEndsTheProgram)
{
    // Relative to the test world: a death test's child makes its own world,
    // and the message it prints must name the same path.
    const std::string dir = "caustic-bad";
    const std::vector<std::uint8_t> pixels = testworld::patternPixels(16, 16, 0);
    const std::vector<std::uint8_t> good = sgiBytes(16, 16, pixels);
    // A good 16 × 16 run-length file has 512 + 16 × 8 = 640 bytes before any row data, so 600
    // bytes cut it inside the row tables.
    testworld::writeFile(dir + "/truncated.bw", std::vector<std::uint8_t>(good.begin(), good.begin() + 600));
    testworld::writeFile(dir + "/rgb.bw", sgiBytes(16, 16, pixels, SgiOptions{.zsize = 3}));
    // `missing.bw` is never written, so one path fails on opening rather than decoding.
    const std::string files[] = {dir + "/missing.bw", dir + "/truncated.bw", dir + "/rgb.bw"};
    for (const std::string& path : files) {
        // The child must exit with code 1 and print the path exactly as given, between newlines.
        EXPECT_EXIT(loadCausticFrameOrExit(path), ::testing::ExitedWithCode(1),
                    "\n" + path + ": could not load image file\n")
            << path;
    }
}

// A header may claim far more than the file holds; the decoder says so from the
// sizes alone, before it allocates anything.
TEST(CausticFrames, DeclaredSizesAreCheckedAgainstTheFileFirst)
{
    const std::vector<std::uint8_t> pixels = testworld::patternPixels(16, 16, 0);
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<std::uint8_t> huge = sgiBytes(16, 16, pixels, SgiOptions{.runLength = false});
    // Bytes 6–9 hold width and height as big-endian 16-bit values.
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF; // 65535 x 65535
    std::vector<std::uint8_t> cut = sgiBytes(16, 16, pixels, SgiOptions{.runLength = false});
    // 16 × 16 verbatim pixels need 512 + 256 = 768 bytes; 700 leaves 68 missing, as the expected
    // reason states.
    cut.resize(700);
    const Case cases[] = {
        {huge, "header says 65535 x 65535 pixels, more than 4096 on a side"},
        {cut, "header says 16 x 16 pixels, which needs at least 768 bytes, but the file has 700 (68 missing)"},
        {std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 5), "shorter than the 12-byte header (5 bytes)"},
        {sgiBytes(16, 16, pixels, SgiOptions{.zsize = 3}), "3 channels of 1 bytes; one channel of one byte expected"},
    };
    for (const Case& c : cases) {
        GreyPicture picture;
        std::string reason;
        EXPECT_EQ(decodeSgiImage(c.bytes.data(), c.bytes.size(), picture, &reason), SgiError::Malformed);
        // The reason text is compared exactly, numbers included.
        EXPECT_EQ(reason, c.reason);
        // A refused file leaves the picture without pixels.
        EXPECT_TRUE(picture.pixels.empty()) << c.reason;
    }
}

TEST(CausticFramesDeathTest, LoadingStopsAtTheFirstBadFrame)
{
    const std::string dir = testworld::makeTempDir("caustic-set");
    testworld::writeCausticFrames(dir);
    std::vector<std::uint8_t> bytes = readBytes(dir + "/Data/Water/caust05.bw");
    // Halving frame 5 leaves frames 0–4 intact, so loading must get through them and stop at 5.
    bytes.resize(bytes.size() / 2);
    testworld::writeFile(dir + "/Data/Water/caust05.bw", bytes);
    {
        // The loader reads the relative `Data/Water/` path, so it must run inside the frame set.
        testworld::WorkingDirectory inside(dir);
        std::array<GLuint, 32> textures{};
        // The load error for frame 5 must appear, followed by a line that begins with the frame's
        // number.
        EXPECT_EXIT(loadCausticTextures(textures), ::testing::ExitedWithCode(1),
                    "\nData/Water/caust05.bw: could not load image file\ncaustic frame 5: ");
    }
    // The block above has already restored the previous working directory before the set is
    // removed.
    std::filesystem::remove_all(dir);
}

TEST(CausticFrames, LoadedOnceWithTheFirstPlanet)
{
    // The expected text is `loading caustics: 0 1 … 31.` followed by a newline.
    std::string expected = "loading caustics:";
    for (int c = 0; c < 32; ++c)
        expected += " " + std::to_string(c);
    expected += ".\n";
    // The environment captured this output while building the process's first planet.
    EXPECT_EQ(testworld::firstPlanetOutput(), expected);

    // Every frame must already have a nonzero texture name from that first load.
    const std::array<GLuint, 32> before = NyPlanet::causticTextures;
    for (GLuint name : before)
        EXPECT_NE(name, 0u);
    ::testing::internal::CaptureStdout();
    {
        // Planets alive together, and one made after both are gone, must neither print nor reload.
        NyPlanet a;
        NyPlanet b;
    }
    {
        NyPlanet again;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // The texture names stay exactly as the first planet left them.
    EXPECT_EQ(NyPlanet::causticTextures, before);
}
