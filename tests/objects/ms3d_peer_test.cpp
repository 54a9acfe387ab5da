// Our ms3d reader against assimp's on the same bytes: the builder's aircraft
// and hand-made files. assimp keeps one mesh per group with three vertices per
// triangle, so the comparison is group by group, corner by corner.
#include "Ms3dFixtures.h"
#include "tools/databuilder/JetModel.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

// Flags of 0 ask for no post-processing, so assimp's meshes follow the file's groups. The returned
// scene belongs to the importer and lasts only as long as it does.
const aiScene* readWithAssimp(Assimp::Importer& importer, const std::vector<std::uint8_t>& bytes)
{
    return importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "ms3d");
}

// Positions are compared by exact float equality, so the count does not depend on how each reader
// indexes its vertices.
std::size_t distinctPositions(const std::vector<std::array<float, 3>>& points)
{
    std::set<std::tuple<float, float, float>> seen;
    for (const auto& p : points)
        seen.insert({p[0], p[1], p[2]});
    return seen.size();
}

// Same groups, same triangles, same corners (position, normal, texel).
void expectSameAsAssimp(const std::vector<std::uint8_t>& bytes)
{
    ModelData ours;
    ASSERT_EQ(readMs3d(bytes, ours), Ms3dStatus::Ok);
    Assimp::Importer importer;
    const aiScene* scene = readWithAssimp(importer, bytes);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();

    // Groups must match one to one and in order, since mesh g is paired with group g.
    ASSERT_EQ(scene->mNumMeshes, ours.meshes.size());
    std::size_t faces = 0;
    std::vector<std::array<float, 3>> theirCorners, ourCorners;
    for (std::size_t g = 0; g < ours.meshes.size(); ++g) {
        SCOPED_TRACE("group " + std::to_string(g));
        const aiMesh* mesh = scene->mMeshes[g];
        const ModelMesh& group = ours.meshes[g];
        ASSERT_EQ(mesh->mNumFaces, group.triangleIndices.size());
        faces += mesh->mNumFaces;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            // Face f of assimp's mesh is taken to be the group's f-th triangle in our data.
            const ModelTriangle& t = ours.triangles[group.triangleIndices[f]];
            ASSERT_EQ(mesh->mFaces[f].mNumIndices, 3u);
            for (int c = 0; c < 3; ++c) {
                // i indexes assimp's per-mesh arrays, which hold position, normal and texture
                // coordinate for the same corner.
                const unsigned i = mesh->mFaces[f].mIndices[c];
                const aiVector3D& p = mesh->mVertices[i];
                const auto& q = ours.vertices[t.vertexIndices[c]].location;
                // An ASSERT here returns from this helper, so a wrong position stops the whole
                // comparison instead of piling up normal and texel failures.
                ASSERT_EQ((std::array<float, 3>{p.x, p.y, p.z}), q) << "face " << f << " corner " << c;
                const aiVector3D& n = mesh->mNormals[i];
                EXPECT_EQ((std::array<float, 3>{n.x, n.y, n.z}), t.vertexNormals[c]);
                const aiVector3D& uv = mesh->mTextureCoords[0][i];
                // Texels are allowed a few ULPs, while positions and normals must match exactly.
                EXPECT_FLOAT_EQ(uv.x, t.s[c]);
                EXPECT_FLOAT_EQ(uv.y, t.t[c]);
                theirCorners.push_back({p.x, p.y, p.z});
                ourCorners.push_back(q);
            }
        }
    }
    EXPECT_EQ(faces, ours.triangles.size());
    // Vertex count: the ones the triangles use are the ones both readers see.
    std::vector<std::array<float, 3>> ourVertices;
    for (const ModelVertex& v : ours.vertices)
        ourVertices.push_back(v.location);
    // Counting positions rather than indices copes with assimp repeating a vertex for each corner
    // it appears in.
    EXPECT_EQ(distinctPositions(theirCorners), distinctPositions(ourVertices));
}

TEST(Ms3dPeer, BuildersAircraftReadsTheSame)
{
    Ms3dWriteOptions options;
    options.groupNames = jetGroupNames();
    options.materialNames = jetMaterialNames();
    const ModelData jet = makeJetModel();
    const std::vector<std::uint8_t> bytes = writeMs3d(jet, options);
    expectSameAsAssimp(bytes);

    Assimp::Importer importer;
    const aiScene* scene = readWithAssimp(importer, bytes);
    ASSERT_NE(scene, nullptr);
    // Materials are checked only by count; the groups were compared above.
    ASSERT_EQ(scene->mNumMaterials, jet.materials.size());
}

TEST(Ms3dPeer, HandMadeModelsReadTheSame)
{
    // Setting group 0 to -1 leaves both groups without a material, since group 1 already had none.
    ModelData oneGroupWithoutMaterial = twoTriangleModel();
    oneGroupWithoutMaterial.meshes[0].materialIndex = -1;
    const struct {
        const char* what;
        ModelData model;
    } cases[] = {
        {"textured group, bare group, backslash skin name", twoTriangleModel()},
        {"only groups without material", oneGroupWithoutMaterial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameAsAssimp(fixtureBytes(c.model, 4));
    }
}

TEST(Ms3dPeer, VersionThreeReadsAsVersionFourDoes)
{
    // assimp only takes version 4; ours takes 3 the same way, so a version 3
    // file must give what its version 4 twin gives in assimp.
    const std::vector<std::uint8_t> three = fixtureBytes(twoTriangleModel(), 3);
    std::vector<std::uint8_t> four = three;
    // Offset 10 is where Ms3dLayout puts the version field, and this changes its low byte from 3
    // to 4; the rest of the file stays identical.
    four[10] = 4;
    ModelData fromThree, fromFour;
    ASSERT_EQ(readMs3d(three, fromThree), Ms3dStatus::Ok);
    ASSERT_EQ(readMs3d(four, fromFour), Ms3dStatus::Ok);
    EXPECT_EQ(fromThree.vertices.size(), fromFour.vertices.size());
    EXPECT_EQ(fromThree.triangles.size(), fromFour.triangles.size());
    expectSameAsAssimp(four);
}

TEST(Ms3dPeer, BothRefuseOtherVersionsAndCutFiles)
{
    const ModelData source = twoTriangleModel();
    const Ms3dLayout layout = layoutOf(source);
    const std::vector<std::uint8_t> whole = fixtureBytes(source);
    // Versions 2 and 5 are refused by both readers, as are the cuts below.
    std::vector<std::vector<std::uint8_t>> refused = {fixtureBytes(source, 2), fixtureBytes(source, 5)};
    // Cut at the start of each section and in the middle of each.
    for (std::size_t at : {layout.version, layout.vertexCount, layout.vertexCount + 9, layout.triangleCount,
                           layout.triangleCount + 40, layout.groupCount, layout.groupCount + 20, layout.materialCount,
                           layout.materialCount + 200, layout.materialsEnd - 1})
        refused.emplace_back(whole.begin(), whole.begin() + static_cast<long>(at));
    for (std::size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(i);
        ModelData ours;
        EXPECT_NE(readMs3d(refused[i], ours), Ms3dStatus::Ok);
        Assimp::Importer importer;
        // assimp refuses a file by returning a null scene.
        EXPECT_EQ(readWithAssimp(importer, refused[i]), nullptr);
    }
}

} // namespace
