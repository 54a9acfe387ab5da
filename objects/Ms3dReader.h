#pragma once
// Reader for MilkShape 3D binary models (.ms3d). Pure: bytes in, plain records
// out; no file access and no OpenGL, so tests and the fuzzer can drive it
// directly from memory.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One group of the file: the triangles drawn with one material.
struct ModelMesh {
    int materialIndex = -1; // -1: no material
    std::vector<int> triangleIndices;
};

struct ModelMaterial {
    std::array<float, 4> ambient{};
    std::array<float, 4> diffuse{};
    std::array<float, 4> specular{};
    std::array<float, 4> emissive{};
    float shininess = 0.0f;
    unsigned texture = 0; // OpenGL texture name, 0 for none (filled by the model)
    std::string textureFile; // as written in the file, may hold backslashes
};

struct ModelTriangle {
    std::array<std::array<float, 3>, 3> vertexNormals{};
    std::array<float, 3> s{};
    std::array<float, 3> t{}; // already flipped to OpenGL's bottom-up convention
    std::array<int, 3> vertexIndices{};
};

struct ModelVertex {
    std::int8_t boneId = -1;
    std::array<float, 3> location{};
};

struct ModelData {
    std::vector<ModelMesh> meshes;
    std::vector<ModelMaterial> materials;
    std::vector<ModelTriangle> triangles;
    std::vector<ModelVertex> vertices;
};

enum class Ms3dStatus {
    Ok,
    BadIdentifier, // not a MilkShape file
    BadVersion, // a MilkShape file of a version we do not read
    Truncated, // a count or record runs past the end of the buffer
    BadIndex, // a triangle, group or material refers to something that is not there
};

// Parses the model sections of an ms3d file (vertices, triangles, groups,
// materials); whatever follows them (animation, joints) is ignored. Only
// versions 3 and 4 are accepted. Every count is checked against the bytes that
// remain and every index against the table it points into, so a truncated or
// inconsistent file yields an error status and never reads outside `bytes`.
// On failure `out` is left empty.
Ms3dStatus readMs3d(std::span<const std::uint8_t> bytes, ModelData& out);

// A short English text for a status, for warnings.
const char* ms3dStatusText(Ms3dStatus status);
