// The ms3d reader on hand-made files: fields, versions, and files that are cut
// short or lie about their contents.
#include "Ms3dFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

// Forwards to readMs3d, which fills `out` and reports through its status whether the bytes were
// accepted.
Ms3dStatus read(const std::vector<std::uint8_t>& bytes, ModelData& out)
{
    return readMs3d(bytes, out);
}

TEST(Ms3dReader, ReadsEveryFieldOfTheModelSections)
{
    ModelData source = twoTriangleModel();
    // Only vertex 2 gets bone 1, so the checks below show that the bone id is read per vertex and
    // that vertex 0 keeps the fixture's -1.
    source.vertices[2].boneId = 1;
    ModelData m;
    ASSERT_EQ(read(fixtureBytes(source), m), Ms3dStatus::Ok);

    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.vertices[3].location, (std::array<float, 3>{10, 4, -1}));
    EXPECT_EQ(m.vertices[0].boneId, -1);
    EXPECT_EQ(m.vertices[2].boneId, 1);

    ASSERT_EQ(m.triangles.size(), 2u);
    EXPECT_EQ(m.triangles[1].vertexIndices, (std::array<int, 3>{1, 3, 2}));
    EXPECT_EQ(m.triangles[0].vertexNormals[1], (std::array<float, 3>{0, 0.6f, 0.8f}));
    EXPECT_EQ(m.triangles[1].s, (std::array<float, 3>{1.0f, 1.0f, 0.5f}));
    // t is flipped on reading (see the next test), so it is compared with a tolerance rather than
    // exactly like s.
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(m.triangles[1].t[c], source.triangles[1].t[c]);

    ASSERT_EQ(m.meshes.size(), 2u);
    EXPECT_EQ(m.meshes[0].materialIndex, 0);
    EXPECT_EQ(m.meshes[0].triangleIndices, std::vector<int>{0});
    EXPECT_EQ(m.meshes[1].materialIndex, -1);
    EXPECT_EQ(m.meshes[1].triangleIndices, std::vector<int>{1});

    ASSERT_EQ(m.materials.size(), 2u);
    const ModelMaterial& skin = m.materials[0];
    EXPECT_EQ(skin.ambient, source.materials[0].ambient);
    EXPECT_EQ(skin.diffuse, source.materials[0].diffuse);
    EXPECT_EQ(skin.specular, source.materials[0].specular);
    EXPECT_EQ(skin.emissive, source.materials[0].emissive);
    EXPECT_EQ(skin.shininess, 32.0f);
    EXPECT_EQ(skin.textureFile, "C:\\models\\skins\\hull.bmp");
    // The reader fills only the file name; the texture field stays 0.
    EXPECT_EQ(skin.texture, 0u);
}

TEST(Ms3dReader, TexelRowIsCountedFromTheTopInTheFile)
{
    // The file's t of the first corner of triangle 0 sits after flags (2),
    // indices (6), normals (36) and s (12).
    const ModelData source = twoTriangleModel();
    const std::vector<std::uint8_t> bytes = fixtureBytes(source);
    // The first 2 skips the 16-bit triangle count that the layout offset points at; the rest is
    // listed above.
    const std::size_t at = layoutOf(source).triangleCount + 2 + 2 + 6 + 36 + 12;
    std::uint32_t raw;
    std::memcpy(&raw, &bytes[at], 4);
    // The file stores 1 − t, so 0.25 is written as 0.75 and the reader flips it back.
    EXPECT_EQ(std::bit_cast<float>(raw), 0.75f); // the model's t is 0.25

    ModelData m;
    ASSERT_EQ(read(bytes, m), Ms3dStatus::Ok);
    EXPECT_EQ(m.triangles[0].t[0], 0.25f);
}

TEST(Ms3dReader, OnlyVersionsThreeAndFour)
{
    const struct {
        int version;
        Ms3dStatus expected;
    } cases[] = {
        {2, Ms3dStatus::BadVersion}, {3, Ms3dStatus::Ok},          {4, Ms3dStatus::Ok},
        {5, Ms3dStatus::BadVersion}, {-1, Ms3dStatus::BadVersion}, {0x104, Ms3dStatus::BadVersion},
    };
    ModelData four;
    // Reference result from version 4, which each accepted version must match.
    ASSERT_EQ(read(fixtureBytes(twoTriangleModel(), 4), four), Ms3dStatus::Ok);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ModelData m;
        EXPECT_EQ(read(fixtureBytes(twoTriangleModel(), c.version), m), c.expected);
        if (c.expected == Ms3dStatus::Ok) {
            EXPECT_EQ(m.vertices.size(), four.vertices.size());
            EXPECT_EQ(m.triangles.size(), four.triangles.size());
            EXPECT_EQ(m.materials[0].textureFile, four.materials[0].textureFile);
        } else {
            // A refused version leaves no vertices behind.
            EXPECT_TRUE(m.vertices.empty());
        }
    }
}

TEST(Ms3dReader, RefusesOtherIdentifiers)
{
    const std::vector<std::string> heads = {"", "MS3D", "MS3D00000", "ms3d000000", "MS3D000001", "GIF89a0000"};
    for (const std::string& head : heads) {
        SCOPED_TRACE(head);
        std::vector<std::uint8_t> bytes = fixtureBytes(twoTriangleModel());
        // Heads shorter than 10 bytes cut the file to their own length, so the identifier is
        // incomplete. The 10-byte heads overwrite the identifier of an otherwise whole file.
        if (head.size() < 10)
            bytes.resize(head.size());
        std::memcpy(bytes.data(), head.data(), head.size());
        ModelData m;
        EXPECT_EQ(read(bytes, m), Ms3dStatus::BadIdentifier);
    }
}

TEST(Ms3dReader, FileCutAnywhereBeforeTheEndOfTheMaterialsIsRefused)
{
    const ModelData source = twoTriangleModel();
    const std::vector<std::uint8_t> whole = fixtureBytes(source);
    const Ms3dLayout layout = layoutOf(source);
    // Starts at 10 bytes, since shorter files cannot hold the identifier and the identifier test
    // covers them.
    for (std::size_t size = 10; size < layout.materialsEnd; ++size) {
        SCOPED_TRACE(size);
        // A fresh buffer of exactly `size` bytes, so any read past it is a
        // heap overflow that the sanitizer builds report.
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        ModelData m;
        // A leftover vertex makes the emptiness check below show that a refused read clears `m`
        // rather than leaving earlier contents.
        m.vertices.resize(1);
        EXPECT_EQ(read(cut, m), Ms3dStatus::Truncated);
        EXPECT_TRUE(m.vertices.empty() && m.triangles.empty() && m.meshes.empty() && m.materials.empty());
    }
    // What follows the materials (animation, joints) is not needed.
    for (std::size_t size = layout.materialsEnd; size <= whole.size(); ++size) {
        const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        ModelData m;
        EXPECT_EQ(read(cut, m), Ms3dStatus::Ok) << size;
    }
}

TEST(Ms3dReader, CountsThatPromiseMoreThanTheFileHolds)
{
    const ModelData source = twoTriangleModel();
    const Ms3dLayout layout = layoutOf(source);
    // Offsets of the counts in the file, and the value each is raised to.
    const std::size_t firstGroupTriangles = layout.groupCount + 2 + 1 + 32;
    const struct {
        const char* what;
        std::size_t at;
        unsigned value;
    } cases[] = {
        {"vertices", layout.vertexCount, 5},
        {"vertices", layout.vertexCount, 65535},
        {"triangles", layout.triangleCount, 3},
        {"triangles", layout.triangleCount, 65535},
        {"groups", layout.groupCount, 3},
        {"groups", layout.groupCount, 65535},
        {"group triangles", firstGroupTriangles, 400},
        {"materials", layout.materialCount, 3},
        {"materials", layout.materialCount, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.value));
        std::vector<std::uint8_t> bytes = fixtureBytes(source);
        bytes.resize(layout.materialsEnd); // nothing after the materials to borrow from
        putU16(bytes, c.at, c.value);
        ModelData m;
        const Ms3dStatus status = read(bytes, m);
        // Either refusal is accepted here: a raised count may run past the end, or make later
        // bytes read as indices outside their tables.
        EXPECT_NE(status, Ms3dStatus::Ok);
        EXPECT_TRUE(m.vertices.empty());
    }
}

TEST(Ms3dReader, IndicesOutsideTheirTablesAreRefused)
{
    const struct {
        const char* what;
        void (*spoil)(ModelData&);
    } cases[] = {
        {"triangle corner past the vertices", [](ModelData& m) { m.triangles[1].vertexIndices[2] = 4; }},
        {"group entry past the triangles", [](ModelData& m) { m.meshes[1].triangleIndices[0] = 2; }},
        {"material past the materials", [](ModelData& m) { m.meshes[0].materialIndex = 2; }},
        {"material past a table of none", [](ModelData& m) { m.materials.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelData source = twoTriangleModel();
        c.spoil(source);
        ModelData m;
        // The fixture writes the spoiled indices unchecked, so the reader alone must refuse them.
        EXPECT_EQ(read(fixtureBytes(source), m), Ms3dStatus::BadIndex);
        EXPECT_TRUE(m.triangles.empty());
    }
}

TEST(Ms3dReader, AnyNegativeMaterialMeansNone)
{
    ModelData source = twoTriangleModel();
    // Any negative index, not only -1, must come back as -1.
    source.meshes[1].materialIndex = -7;
    ModelData m;
    ASSERT_EQ(read(fixtureBytes(source), m), Ms3dStatus::Ok);
    EXPECT_EQ(m.meshes[1].materialIndex, -1);
}

TEST(Ms3dReader, TextureNameFillingItsWholeFieldStaysInsideIt)
{
    // 128 characters and no terminator: the name ends with the field, and the
    // alpha map name after it is not taken for a continuation.
    ModelData source = twoTriangleModel();
    // With a single material, the texture name sits at one known offset.
    source.materials.resize(1);
    std::vector<std::uint8_t> bytes = fixtureBytes(source);
    // Skips the count, the 32-byte name, 17 four-byte floats, one more four-byte field and one
    // byte to reach the 128-byte texture name.
    const std::size_t name = layoutOf(source).materialCount + 2 + 32 + 4 * 17 + 4 + 1;
    std::memset(&bytes[name], 'a', 128);
    // The next 128-byte field is filled with 'b', so a read that runs past the name would show up
    // as trailing 'b's.
    std::memset(&bytes[name + 128], 'b', 128);
    ModelData m;
    ASSERT_EQ(read(bytes, m), Ms3dStatus::Ok);
    EXPECT_EQ(m.materials[0].textureFile, std::string(128, 'a'));
}

TEST(Ms3dReader, EmptyModelIsValid)
{
    ModelData m;
    // All counts are zero; the reader must accept the empty sections without reading past them.
    ASSERT_EQ(read(fixtureBytes(ModelData{}), m), Ms3dStatus::Ok);
    EXPECT_TRUE(m.meshes.empty());
}

} // namespace
