#pragma once
// What tests of bodies need around them: an OpenGL context (planets upload
// their textures while they are built), and a private working directory with
// the caustic frames every first planet loads. Header-only: the bodies and the
// system tests both use it.
//
// Also a small writer of single-channel SGI pictures, for caustic fixtures.
#include "bodies/NyPlanet.h"
#include "app/OffscreenGL.h"

#include <gtest/gtest.h>


#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace testworld {

struct SgiOptions {
    bool runLength = true;
    int zsize = 1;
    int magic = 474;
    int bytesPerChannel = 1;
    int storage = -1; // -1: from runLength
};

inline void putBE16(std::vector<std::uint8_t>& out, std::size_t at, unsigned v)
{
    out[at] = std::uint8_t(v >> 8);
    out[at + 1] = std::uint8_t(v);
}

inline void putBE32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int n = 0; n < 4; ++n)
        out[at + n] = std::uint8_t(v >> (24 - 8 * n));
}

// One run-length row: repeats of three or more become a repeat run, the rest
// literal runs; a zero control byte ends the row.
inline std::vector<std::uint8_t> encodeRow(const std::uint8_t* row, int width)
{
    std::vector<std::uint8_t> out;
    int x = 0;
    while (x < width) {
        int same = 1;
        while (x + same < width && same < 127 && row[x + same] == row[x])
            ++same;
        if (same >= 3) {
            out.push_back(std::uint8_t(same));
            out.push_back(row[x]);
            x += same;
            continue;
        }
        int literal = 0;
        while (x + literal < width && literal < 127) {
            if (x + literal + 2 < width && row[x + literal] == row[x + literal + 1] &&
                row[x + literal] == row[x + literal + 2])
                break;
            ++literal;
        }
        out.push_back(std::uint8_t(0x80 | literal));
        out.insert(out.end(), row + x, row + x + literal);
        x += literal;
    }
    out.push_back(0);
    return out;
}

// An SGI picture of width × height one-byte pixels (first row of the file first).
inline std::vector<std::uint8_t> sgiBytes(int width, int height, const std::vector<std::uint8_t>& pixels,
                                          const SgiOptions& options = {})
{
    std::vector<std::uint8_t> out(512, 0);
    putBE16(out, 0, unsigned(options.magic));
    out[2] = std::uint8_t(options.storage >= 0 ? options.storage : (options.runLength ? 1 : 0));
    out[3] = std::uint8_t(options.bytesPerChannel);
    putBE16(out, 4, 2);
    putBE16(out, 6, unsigned(width));
    putBE16(out, 8, unsigned(height));
    putBE16(out, 10, unsigned(options.zsize));
    putBE32(out, 16, 255); // largest pixel value
    if (!options.runLength) {
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
    const std::size_t rows = std::size_t(height) * std::max(options.zsize, 1);
    const std::size_t tables = 512;
    out.resize(tables + rows * 8, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t sourceRow = r % std::size_t(height);
        const std::vector<std::uint8_t> encoded = encodeRow(pixels.data() + sourceRow * width, width);
        putBE32(out, tables + 4 * r, std::uint32_t(out.size()));
        putBE32(out, tables + 4 * (rows + r), std::uint32_t(encoded.size()));
        out.insert(out.end(), encoded.begin(), encoded.end());
    }
    return out;
}

// A picture with some structure: runs and noise, different per frame.
inline std::vector<std::uint8_t> patternPixels(int width, int height, int seed)
{
    std::vector<std::uint8_t> p(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p[std::size_t(y) * width + x] =
                x < width / 3 ? std::uint8_t(40 + seed) : std::uint8_t((x * 7 + y * 13 + seed) & 0xFF);
    return p;
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The 32 caustic frames in Data/Water/ below `root`.
inline void writeCausticFrames(const std::string& root)
{
    for (int c = 0; c < 32; ++c) {
        char name[64];
        std::snprintf(name, sizeof name, "/Data/Water/caust%02d.bw", c);
        writeFile(root + name, sgiBytes(16, 16, patternPixels(16, 16, c)));
    }
}

// Whether this process made the directory all test files go into.
inline bool& ownsTestRoot()
{
    static bool owns = false;
    return owns;
}

inline void removeTestRoot()
{
    if (const char* root = std::getenv("VELMORA_TEST_ROOT"); root && ownsTestRoot()) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
}

// One directory per test run for every temporary file. Death tests run the
// program again and their children end without cleaning up; they inherit the
// directory through the environment, and the first process removes it all.
inline std::string testRoot()
{
    if (const char* inherited = std::getenv("VELMORA_TEST_ROOT"))
        return inherited;
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    if (!made)
        return std::filesystem::temp_directory_path().string();
    setenv("VELMORA_TEST_ROOT", made, 1);
    ownsTestRoot() = true;
    std::atexit(removeTestRoot);
    return made;
}

// A fresh directory for one test.
inline std::string makeTempDir(const char* tag)
{
    std::string pattern = testRoot() + "/" + tag + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

// Runs in a working directory and goes back to the previous one on the way out.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& dir)
        : previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path previous;
};

// What the first planet of the process printed on standard output.
inline std::string& firstPlanetOutput()
{
    static std::string text;
    return text;
}

// The GL context and the temporary world, for the whole test program.
class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        gl = std::make_unique<OffscreenGL>(64, 64);
        ASSERT_TRUE(gl->valid()) << "no offscreen OpenGL context";
        gl->makeCurrent();
        const std::string world = makeTempDir("world");
        ASSERT_FALSE(world.empty());
        writeCausticFrames(world);
        std::filesystem::current_path(world);

        // The very first planet loads the caustics; keep what it printed.
        ::testing::internal::CaptureStdout();
        {
            NyPlanet first;
        }
        firstPlanetOutput() = ::testing::internal::GetCapturedStdout();
    }

    // The context must go while the application still exists.
    void TearDown() override { gl.reset(); }

    std::unique_ptr<OffscreenGL> gl;
};

} // namespace testworld
