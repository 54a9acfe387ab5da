#pragma once
// Small hand-made ms3d models for the reader and model tests.
#include "objects/Ms3dReader.h"
#include "objects/Ms3dWriter.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Two triangles sharing an edge, 10 m along x, in two groups: the first uses
// material 0 (a skin named with Windows folders), the second has no material.
// A second material (glass) is present but unused by any group.
inline ModelData twoTriangleModel()
{
    ModelData m;
    const float corners[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 4, 1}, {10, 4, -1}};
    for (int i = 0; i < 4; ++i) {
        ModelVertex v;
        v.location = {corners[i][0], corners[i][1], corners[i][2]};
        v.boneId = -1; // no joints: other readers refuse bones that are not there
        m.vertices.push_back(v);
    }
    ModelTriangle a;
    a.vertexIndices = {0, 1, 2};
    a.vertexNormals = {{{0, 0, 1}, {0, 0.6f, 0.8f}, {0, 1, 0}}};
    a.s = {0.0f, 1.0f, 0.0f};
    a.t = {0.25f, 0.25f, 1.0f};
    ModelTriangle b;
    b.vertexIndices = {1, 3, 2};
    b.vertexNormals = {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    b.s = {1.0f, 1.0f, 0.5f};
    b.t = {0.0f, 0.5f, 0.75f};
    m.triangles = {a, b};
    ModelMesh textured;
    textured.materialIndex = 0;
    textured.triangleIndices = {0};
    ModelMesh bare;
    bare.materialIndex = -1;
    bare.triangleIndices = {1};
    m.meshes = {textured, bare};
    ModelMaterial skin;
    skin.ambient = {0.1f, 0.2f, 0.3f, 1.0f};
    skin.diffuse = {0.4f, 0.5f, 0.6f, 1.0f};
    skin.specular = {0.7f, 0.8f, 0.9f, 1.0f};
    skin.emissive = {0.0f, 0.05f, 0.1f, 0.5f};
    skin.shininess = 32.0f;
    skin.textureFile = "C:\\models\\skins\\hull.bmp";
    ModelMaterial glass = skin;
    glass.textureFile = "canopy_glass.bmp";
    m.materials = {skin, glass};
    return m;
}

inline std::vector<std::uint8_t> fixtureBytes(const ModelData& m, int version = 4)
{
    Ms3dWriteOptions options;
    options.version = version;
    return writeMs3d(m, options);
}

// Byte offsets where each section of a written file starts, and its end.
struct Ms3dLayout {
    std::size_t version = 10, vertexCount = 14, triangleCount, groupCount, materialCount, materialsEnd;
};

inline Ms3dLayout layoutOf(const ModelData& m)
{
    Ms3dLayout l;
    l.triangleCount = 16 + 15 * m.vertices.size();
    l.groupCount = l.triangleCount + 2 + 70 * m.triangles.size();
    std::size_t groups = 0;
    for (const ModelMesh& g : m.meshes)
        groups += 1 + 32 + 2 + 2 * g.triangleIndices.size() + 1;
    l.materialCount = l.groupCount + 2 + groups;
    l.materialsEnd = l.materialCount + 2 + 361 * m.materials.size();
    return l;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void putU16(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned value)
{
    bytes[at] = static_cast<std::uint8_t>(value & 0xff);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
