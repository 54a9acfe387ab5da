// The data builder as the program runs it: repeatable output, files in the
// formats and layouts the engine's readers expect, read back through the
// engine's own image reader or an independent one (ImageMagick).
#include "run_builder.h"
#include "objects/Model.h"
#include "objects/Ms3dReader.h"
#include "support/CImage.h"
#include "tools/databuilder/BlendMasks.h"
#include "tools/databuilder/Caustics.h"
#include "tools/databuilder/DataBuilder.h"
#include "tools/databuilder/ObjectPictures.h"
#include "tools/databuilder/OutputFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// The real Earth has its own tests; these are about the procedural files.
std::string runBuilder(const std::string& dir)
{
    return runDataBuilder("--procedural", dir);
}

std::map<std::string, Bytes> snapshot(const fs::path& root)
{
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = readFileBytes(entry.path());
    return files;
}

// Runs the builder once per test program; the tests only read its output.
class BuiltData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        temp = new QTemporaryDir;
        ASSERT_TRUE(temp->isValid());
        root = temp->path().toStdString();
        firstRun = runBuilder(root);
    }
    static void TearDownTestSuite()
    {
        delete temp;
        temp = nullptr;
    }
    static fs::path path(const std::string& relative) { return fs::path(root) / relative; }

    static QTemporaryDir* temp;
    static std::string root;
    static std::string firstRun;
};

QTemporaryDir* BuiltData::temp = nullptr;
std::string BuiltData::root;
std::string BuiltData::firstRun;

TEST_F(BuiltData, SecondRunChangesNothingAndAnotherRunGivesTheSameBytes)
{
    ASSERT_EQ(firstRun.find("EXIT STATUS"), std::string::npos) << firstRun;
    const auto before = snapshot(root);
    std::vector<std::string> expected = {"font.bmp",
                                         "black.bmp",
                                         "Models/jet.ms3d",
                                         "Models/jet_hull.bmp",
                                         "Models/jet_envmap.bmp",
                                         "Models/jet_glass.bmp",
                                         "Textures/ring.tga"};
    char name[32];
    for (int k = 0; k < 16; ++k)
        expected.push_back((std::snprintf(name, sizeof name, "blend/blend%02d.bmp", k), name));
    for (int k = 0; k < 32; ++k)
        expected.push_back((std::snprintf(name, sizeof name, "Water/caust%02d.bw", k), name));
    for (const ObjectPicture& object : makeObjectPictures())
        expected.push_back(object.fileName);
    for (const std::string& file : expected)
        EXPECT_TRUE(before.count(file)) << file;
    EXPECT_EQ(before.size(), expected.size());

    const auto stamp = fs::last_write_time(path("Models/jet.ms3d"));
    const std::string second = runBuilder(root);
    EXPECT_NE(second.find(" 0 written"), std::string::npos) << second;
    EXPECT_EQ(fs::last_write_time(path("Models/jet.ms3d")), stamp);
    EXPECT_EQ(snapshot(root), before);

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    runBuilder(other.path().toStdString());
    EXPECT_TRUE(snapshot(other.path().toStdString()) == before) << "a fresh run gave different bytes";
}

TEST_F(BuiltData, DamagedFileIsRewritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string d = dir.path().toStdString();
    runBuilder(d);
    const Bytes good = readFileBytes(fs::path(d) / "blend/blend03.bmp");
    fs::resize_file(fs::path(d) / "blend/blend03.bmp", 20);
    const std::string output = runBuilder(d);
    EXPECT_NE(output.find(" 1 written"), std::string::npos) << output;
    EXPECT_EQ(readFileBytes(fs::path(d) / "blend/blend03.bmp"), good);
}

// The engine reads a blend picture's first byte of pixel row * 9 + column, rows
// counted from the bottom of the picture as the reader stores them, as the
// weight of the cube picture at that patch vertex.
TEST_F(BuiltData, BlendPicturesFollowTheNeighbourEdges)
{
    auto onEdge = [](int e, int r, int c) {
        return (e == 0 && r == 0) || (e == 1 && c == 8) || (e == 2 && r == 8) || (e == 3 && c == 0);
    };
    for (int mask = 0; mask < 16; ++mask) {
        SCOPED_TRACE("mask " + std::to_string(mask));
        char name[32];
        std::snprintf(name, sizeof name, "blend/blend%02d.bmp", mask);
        CImage image;
        ASSERT_TRUE(image.load(path(name).string(), false));
        ASSERT_EQ(image.width, 9);
        ASSERT_EQ(image.height, 9);
        const int bytes = static_cast<int>(image.bitsPerPixel / 8);
        double weight[9][9];
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c)
                weight[r][c] = image.pixels[(r * 9 + c) * bytes] / 256.0;
        image.release();

        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 9; ++c) {
                int clear = 0, set = 0;
                for (int e = 0; e < 4; ++e)
                    if (onEdge(e, r, c))
                        ((mask >> e) & 1 ? set : clear)++;
                if (clear && !set)
                    EXPECT_GT(weight[r][c], 0.97) << r << "," << c;
                if (set && !clear)
                    EXPECT_LT(weight[r][c], 0.03) << r << "," << c;
                if (set && clear)
                    EXPECT_NEAR(weight[r][c], 0.5, 0.02) << r << "," << c;
                // No jumps between neighbouring vertices: the mix is gradual.
                if (c < 8)
                    EXPECT_LT(std::abs(weight[r][c] - weight[r][c + 1]), 0.55) << r << "," << c;
                if (r < 8)
                    EXPECT_LT(std::abs(weight[r][c] - weight[r + 1][c]), 0.55) << r << "," << c;
            }
    }
}

TEST_F(BuiltData, CausticFramesAreSgiPicturesThatAnotherReaderDecodes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int frame : {0, 17, 31}) {
        SCOPED_TRACE(frame);
        char name[32];
        std::snprintf(name, sizeof name, "Water/caust%02d.bw", frame);
        const std::string raw = dir.path().toStdString() + "/frame.gray";
        const std::string command = "convert 'sgi:" + path(name).string() + "' -depth 8 'gray:" + raw + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const Bytes decoded = readFileBytes(raw);
        const Picture expected = makeCausticFrame(frame);
        ASSERT_EQ(decoded.size(), std::size_t(kCausticSize) * kCausticSize);
        EXPECT_TRUE(decoded == expected.pixels) << "decoded pixels differ from the frame";

        // The header the engine's loader relies on: magic, run-length storage,
        // one byte per channel, one channel.
        const Bytes file = readFileBytes(path(name));
        ASSERT_GE(file.size(), 512u);
        EXPECT_EQ((file[0] << 8) | file[1], 474);
        EXPECT_EQ(file[2], 1);
        EXPECT_EQ(file[3], 1);
        EXPECT_EQ((file[10] << 8) | file[11], 1);
    }
}

double meanDifference(const Picture& a, const Picture& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / a.pixels.size();
}

TEST(Caustics, AnimationLoopsAndPicturesTile)
{
    const int size = 64, frames = 8;
    std::vector<Picture> loop;
    for (int f = 0; f <= frames; ++f)
        loop.push_back(makeCausticFrame(f, frames, size));
    // One step past the end is the first frame again.
    EXPECT_EQ(loop[frames].pixels, loop[0].pixels);
    // Frames move, and the step from the last frame to the first is no bigger
    // than the others.
    double largest = 0;
    for (int f = 0; f + 1 < frames; ++f) {
        const double d = meanDifference(loop[f], loop[f + 1]);
        EXPECT_GT(d, 1.0);
        largest = std::max(largest, d);
    }
    EXPECT_LT(meanDifference(loop[frames - 1], loop[0]), largest * 1.5);

    // Across the picture's border the pattern goes on as it does inside.
    const Picture& p = loop[0];
    auto columnStep = [&](int a, int b) {
        double sum = 0;
        for (int y = 0; y < size; ++y)
            sum += std::abs(p.at(a, y)[0] - p.at(b, y)[0]);
        return sum / size;
    };
    auto rowStep = [&](int a, int b) {
        double sum = 0;
        for (int x = 0; x < size; ++x)
            sum += std::abs(p.at(x, a)[0] - p.at(x, b)[0]);
        return sum / size;
    };
    double inside = 0;
    for (int x = 0; x + 1 < size; ++x)
        inside = std::max({inside, columnStep(x, x + 1), rowStep(x, x + 1)});
    EXPECT_LE(columnStep(size - 1, 0), inside);
    EXPECT_LE(rowStep(size - 1, 0), inside);
}

TEST_F(BuiltData, FontPictureHoldsPrintableAsciiInItsCells)
{
    const FontLayout font = fontLayout();
    CImage image;
    ASSERT_TRUE(image.load(path(fontPictureName()).string(), true));
    ASSERT_EQ(image.width, font.columns * font.cellWidth);
    ASSERT_EQ(image.height, font.rows * font.cellHeight);
    // The colour key is the lower-left pixel: black, so it is keyed out.
    EXPECT_EQ(image.pixels[3], 0);
    auto litPixels = [&](int cell) {
        const int x0 = (cell % font.columns) * font.cellWidth;
        const int top = (cell / font.columns) * font.cellHeight;
        int lit = 0;
        for (int y = top; y < top + font.cellHeight; ++y)
            for (int x = x0; x < x0 + font.cellWidth; ++x) {
                const int row = image.height - 1 - y; // stored bottom row first
                lit += image.pixels[(row * image.width + x) * 4 + 3] != 0;
            }
        return lit;
    };
    EXPECT_EQ(litPixels(0), 0); // space
    for (int code = 33; code <= 126; ++code)
        EXPECT_GT(litPixels(code - font.firstChar), 0) << char(code);
    for (int cell = 127 - font.firstChar; cell < font.columns * font.rows; ++cell)
        EXPECT_EQ(litPixels(cell), 0) << cell;
    // Printed glyphs stand `advance` apart: the ink of each must fit that
    // width (a pixel of antialiasing aside) or neighbours would run together.
    for (int code = 33; code <= 126; ++code) {
        const int cell = code - font.firstChar;
        const int x0 = (cell % font.columns) * font.cellWidth;
        const int top = (cell / font.columns) * font.cellHeight;
        int left = font.cellWidth, right = -1;
        for (int y = top; y < top + font.cellHeight; ++y)
            for (int x = 0; x < font.cellWidth; ++x)
                if (image.pixels[((image.height - 1 - y) * image.width + x0 + x) * 4 + 3]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_LE(right - left + 1, font.advance + 1) << char(code);
    }
    image.release();
}

TEST_F(BuiltData, AircraftHasAllThreeKindsOfSkinAndItsFiles)
{
    ModelData jet;
    ASSERT_EQ(readMs3d(readFileBytes(path("Models/jet.ms3d")), jet), Ms3dStatus::Ok);
    int trianglesPerPass[3] = {0, 0, 0};
    for (const ModelMesh& mesh : jet.meshes) {
        if (mesh.materialIndex < 0)
            continue;
        const std::string& skin = jet.materials[mesh.materialIndex].textureFile;
        if (!skin.empty())
            trianglesPerPass[Model::passOfTexture(skin)] += static_cast<int>(mesh.triangleIndices.size());
    }
    EXPECT_GT(trianglesPerPass[0], 0);
    EXPECT_GT(trianglesPerPass[1], 0);
    EXPECT_GT(trianglesPerPass[2], 0);

    for (const ModelMaterial& material : jet.materials) {
        if (material.textureFile.empty())
            continue;
        SCOPED_TRACE(material.textureFile);
        CImage skin;
        const std::string file = Model::texturePath(path("Models/").string(), material.textureFile);
        EXPECT_TRUE(skin.load(file, false));
        skin.release();
    }

    // Nose forward (-z), fin up (+y), longest along the body.
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    const ModelVertex* nose = nullptr;
    for (const ModelVertex& v : jet.vertices) {
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], v.location[a]);
            high[a] = std::max(high[a], v.location[a]);
        }
        if (!nose || v.location[2] < nose->location[2])
            nose = &v;
    }
    ASSERT_NE(nose, nullptr);
    EXPECT_NEAR(nose->location[0], 0.0f, 0.05f);
    EXPECT_GT(high[1], -low[1] * 2);
    EXPECT_GT(high[2] - low[2], high[0] - low[0]);
    EXPECT_GT(high[2] - low[2], high[1] - low[1]);
}

// The engine lights its ground and surface objects with one colour for the
// ambient and the sun's light; a jet whose ambient is a fraction of its
// diffuse colour has a near-black shaded side in daylight.
TEST_F(BuiltData, AircraftTakesAmbientLightLikeTheGround)
{
    ModelData jet;
    ASSERT_EQ(readMs3d(readFileBytes(path("Models/jet.ms3d")), jet), Ms3dStatus::Ok);
    ASSERT_FALSE(jet.materials.empty());
    for (const ModelMaterial& material : jet.materials) {
        SCOPED_TRACE(material.textureFile);
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(material.ambient[c], material.diffuse[c]);
    }
}

TEST_F(BuiltData, CanopyIsSeeThroughWithReflections)
{
    // Glass skins get their alpha from the distance to the lower-left colour.
    CImage glass;
    ASSERT_TRUE(glass.load(path("Models/jet_glass.bmp").string(), true));
    int clear = 0, tinted = 0, opaque = 0;
    const int n = glass.width * glass.height;
    for (int i = 0; i < n; ++i) {
        const int alpha = glass.pixels[i * 4 + 3];
        clear += alpha <= 26; // cut by the model's alpha test
        tinted += alpha > 26 && alpha < 160;
        opaque += alpha >= 160;
    }
    glass.release();
    EXPECT_GT(tinted, n / 2);
    EXPECT_GT(opaque, 0);
    EXPECT_LT(clear, n / 10);
}

} // namespace
