// Model and MilkshapeModel without OpenGL: loading from files, skin lookup,
// pass assignment and sizing. Skins go through a recording loader.
#include "Ms3dFixtures.h"
#include "common/MessageCapture.h"
#include "objects/MilkshapeModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records the paths asked for and hands out texture names 1, 2, ...
std::vector<std::string> requested;
// Shares the global requested list with every test. It returns the 1-based count of requests, so
// the first path gets 1 and the second gets 2. It never returns 0, which lets the tests read a
// texture of 0 as "never asked".
GLuint recordingLoader(const std::string& path)
{
    requested.push_back(path);
    return static_cast<GLuint>(requested.size());
}

// Model::textureLoader is a static hook. SetUp swaps in the recording loader and TearDown restores
// the previous one, so later suites get it back. requested is cleared in each SetUp because it
// outlives the test.
class ModelFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The trailing slash is there because the expected skin paths are built as dir + file
        // name.
        dir = temp.path().toStdString() + "/";
        previous = Model::textureLoader;
        Model::textureLoader = &recordingLoader;
        requested.clear();
    }
    void TearDown() override { Model::textureLoader = previous; }

    void put(const std::string& name, const std::vector<std::uint8_t>& bytes) { writeFile(dir + name, bytes); }

    QTemporaryDir temp;
    std::string dir;
    Model::TextureLoader previous = nullptr;
};

TEST_F(ModelFiles, LoadsGeometryAndSkinsFromTheModelsFolder)
{
    ModelData source = twoTriangleModel();
    // A third material: a copy of skin with its texture name emptied.
    source.materials.push_back(source.materials[0]);
    source.materials.back().textureFile = ""; // a material without skin
    put("plane.ms3d", fixtureBytes(source));

    MilkshapeModel model;
    ASSERT_TRUE(model.load(dir, "plane.ms3d"));
    EXPECT_EQ(model.directory, dir);
    EXPECT_EQ(model.vertexCount(), 4);
    EXPECT_EQ(model.triangleCount(), 2);
    EXPECT_EQ(model.meshCount(), 2);
    ASSERT_EQ(model.materialCount(), 3);
    // The Windows folders of the first skin are dropped; the empty name asks for nothing.
    EXPECT_EQ(requested, (std::vector<std::string>{dir + "hull.bmp", dir + "canopy_glass.bmp"}));
    // Textures are numbered in request order. The empty name never reaches the loader, so its
    // material keeps 0.
    EXPECT_EQ(model.materials[0].texture, 1u);
    EXPECT_EQ(model.materials[1].texture, 2u);
    EXPECT_EQ(model.materials[2].texture, 0u);
}

TEST_F(ModelFiles, FailedLoadLeavesAnEmptyModelThatCanStillBeSized)
{
    std::vector<std::uint8_t> truncated = fixtureBytes(twoTriangleModel());
    // Cut five bytes into the group section, after complete vertex and triangle sections.
    truncated.resize(layoutOf(twoTriangleModel()).groupCount + 5);
    put("v5.ms3d", fixtureBytes(twoTriangleModel(), 5));
    put("v2.ms3d", fixtureBytes(twoTriangleModel(), 2));
    put("cut.ms3d", truncated);
    put("text.ms3d", {'h', 'e', 'l', 'l', 'o'});
    put("empty.ms3d", {});
    // The files fail in different ways: absent, an unsupported version (5 or 2), truncated, not a
    // model, or empty.
    const char* files[] = {"missing.ms3d", "v5.ms3d", "v2.ms3d", "cut.ms3d", "text.ms3d", "empty.ms3d"};

    for (const char* file : files) {
        SCOPED_TRACE(file);
        MilkshapeModel model;
        put("good.ms3d", fixtureBytes(twoTriangleModel()));
        // A good load first, so the failed reload has earlier pieces it must clear.
        ASSERT_TRUE(model.load(dir, "good.ms3d"));
        requested.clear();
        // A failed reload must not keep the earlier model's pieces around.
        EXPECT_FALSE(model.load(dir, file));
        EXPECT_EQ(model.meshCount(), 0);
        EXPECT_EQ(model.vertexCount(), 0);
        EXPECT_EQ(model.materialCount(), 0);
        EXPECT_TRUE(requested.empty());
        // An empty model reports an extent of 2. setSize(4) then gives a scale of 4 / 2 = 2 and a
        // bounding radius of half of 4, which is 2.
        EXPECT_EQ(model.extent(), 2.0);
        // Catches the size warning that setSize emits (see
        // ScalesTheLargestExtentToTheRequestedSize), so it stays out of the output.
        MessageCapture cap;
        model.setSize(4.0);
        EXPECT_EQ(model.scaleMatrix[0], 2.0);
        EXPECT_EQ(model.boundingRadius, 2.0);
    }
}

TEST_F(ModelFiles, BrokenModelFileIsNamedInAWarning)
{
    std::vector<std::uint8_t> truncated = fixtureBytes(twoTriangleModel());
    truncated.resize(100);
    put("cut.ms3d", truncated);
    MessageCapture cap;
    MilkshapeModel model;
    EXPECT_FALSE(model.load(dir, "cut.ms3d"));
    // The warning carries the full path and the reason.
    EXPECT_TRUE(cap.contains("Invalid ms3d file " + dir + "cut.ms3d: file is truncated"));
}

TEST(ModelSize, ScalesTheLargestExtentToTheRequestedSize)
{
    // twoTriangleModel spans 10 m in x, 4 m in y and 2 m in z.
    struct Loaded : Model {
        // Fills the model straight from the fixture, without any file or skin lookup.
        bool load(const std::string&, const std::string&) override
        {
            setData(twoTriangleModel());
            return true;
        }
    } model;
    model.load("", "");
    // The largest span wins: x runs from 0 to 10, y from 0 to 4 and z from -1 to 1.
    EXPECT_EQ(model.extent(), 10.0);

    MessageCapture cap;
    model.setSize(20.0);
    EXPECT_EQ(model.boundingRadius, 10.0);
    // 20 / 10 puts a scale of 2 on the diagonal, and the bounding radius is half the requested 20.
    const Matrix4d expected({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    EXPECT_EQ(model.scaleMatrix, expected);
    // The warning reports the model's own size, before scaling.
    EXPECT_TRUE(cap.contains("Model has size 10.000 m")) << (cap.messages().empty() ? "" : cap.messages()[0]);
}

// As the cases show, everything up to the last backslash is dropped and forward slashes are kept,
// so "skins\\old/hull.bmp" becomes old/hull.bmp. A name ending in a backslash leaves only the
// directory.
TEST(ModelSkins, LookupAfterTheLastBackslash)
{
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"hull.bmp", "Data/Models/hull.bmp"},
        {"C:\\models\\skins\\hull.bmp", "Data/Models/hull.bmp"},
        {"..\\hull.bmp", "Data/Models/hull.bmp"},
        {"skins/hull.bmp", "Data/Models/skins/hull.bmp"},
        {"skins\\old/hull.bmp", "Data/Models/old/hull.bmp"},
        {"skins\\", "Data/Models/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Model::texturePath("Data/Models/", c.name), c.expected) << c.name;
}

// Per the cases, "envmap" anywhere selects pass 1 even with "glass" before or after it, "glass"
// alone selects pass 2, and the match is case-sensitive, so "GLASS" selects 0.
TEST(ModelPasses, MaterialNameChoosesThePass)
{
    const struct {
        const char* name;
        int pass;
    } cases[] = {
        {"hull.bmp", 0},         {"jet_envmap.bmp", 1},   {"canopy_glass.bmp", 2},
        {"envmap_glass.bmp", 1}, {"glass_envmap.bmp", 1}, {"GLASS.bmp", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Model::passOfTexture(c.name), c.pass) << c.name;
}

TEST(ModelPasses, MeshesWithoutATextureDrawWithTheOrdinaryOnes)
{
    struct Fixed : Model {
        // load fails on purpose; the materials are set by hand below.
        bool load(const std::string&, const std::string&) override { return false; }
    } model;
    ModelMaterial glass;
    glass.textureFile = "canopy_glass.bmp";
    glass.texture = 7;
    ModelMaterial unloaded = glass; // its skin could not be read
    unloaded.texture = 0;
    ModelMaterial metal;
    metal.textureFile = "envmap.bmp";
    metal.texture = 8;
    model.materials = {glass, unloaded, metal};

    const struct {
        int material;
        int pass;
    } cases[] = {{0, 2}, {1, 0}, {2, 1}, {-1, 0}};
    for (const auto& c : cases) {
        ModelMesh mesh;
        mesh.materialIndex = c.material;
        EXPECT_EQ(model.passOfMesh(mesh), c.pass) << c.material;
    }
}

} // namespace
