/*
 * Serialises a ModelData into the byte layout readMs3d parses, appending little-endian fields in
 * the reader's section order: identifier and version, vertices, triangles, groups, materials, then
 * the optional animation block. Fields the reader skips get fixed values, such as zero flags,
 * reference count 1, smoothing group 1 and opaque transparency. Each triangle's group byte is
 * worked out from the meshes before the triangle section is written.
 */
#include "objects/Ms3dWriter.h"

#include <bit>

namespace {

// Appends little-endian fields to `bytes`, the counterpart of the reader's Cursor; nothing is ever
// skipped, so every field the reader passes over must be written here.
class Sink {
public:
    std::vector<std::uint8_t> bytes;

    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v & 0xff));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    // Writes exactly `field` bytes and keeps the last one zero, so at most field − 1 characters
    // survive: "ab" in a 4-byte field gives a, b, 0, 0, and a 40-character name in a 32-byte field
    // keeps its first 31.
    void text(const std::string& s, std::size_t field)
    {
        for (std::size_t i = 0; i < field; ++i)
            u8(i < s.size() && i + 1 < field ? static_cast<std::uint8_t>(s[i]) : 0);
    }
};

// A name from the options where one is given, else the prefix plus the index: the third group
// without a name becomes "group2".
std::string nameOr(const std::vector<std::string>& names, std::size_t i, const char* prefix)
{
    return i < names.size() ? names[i] : prefix + std::to_string(i);
}

} // namespace

std::vector<std::uint8_t> writeMs3d(const ModelData& model, const Ms3dWriteOptions& options)
{
    Sink out;
    for (char c : std::string("MS3D000000"))
        out.u8(static_cast<std::uint8_t>(c));
    out.u32(static_cast<std::uint32_t>(options.version));

    out.u16(static_cast<std::uint16_t>(model.vertices.size()));
    for (const ModelVertex& v : model.vertices) {
        out.u8(0);
        for (float c : v.location)
            out.f32(c);
        out.u8(static_cast<std::uint8_t>(v.boneId));
        out.u8(1);
    }

    // The editor notes for each triangle which group holds it.
    std::vector<std::uint8_t> groupOf(model.triangles.size(), 0);
    // A triangle listed in no group keeps group 0; one listed in several ends up with the last
    // group that holds it.
    for (std::size_t g = 0; g < model.meshes.size(); ++g)
        for (int t : model.meshes[g].triangleIndices)
            if (t >= 0 && static_cast<std::size_t>(t) < groupOf.size())
                groupOf[t] = static_cast<std::uint8_t>(g);

    out.u16(static_cast<std::uint16_t>(model.triangles.size()));
    for (std::size_t i = 0; i < model.triangles.size(); ++i) {
        const ModelTriangle& t = model.triangles[i];
        out.u16(0);
        for (int index : t.vertexIndices)
            out.u16(static_cast<std::uint16_t>(index));
        for (const auto& n : t.vertexNormals)
            for (float c : n)
                out.f32(c);
        for (float s : t.s)
            out.f32(s);
        // Undoes the reader's flip: a t of 0.25 is stored as 0.75, which readMs3d turns back into
        // 0.25.
        for (float v : t.t)
            out.f32(1.0f - v);
        out.u8(1); // smoothing group
        out.u8(groupOf[i]);
    }

    out.u16(static_cast<std::uint16_t>(model.meshes.size()));
    for (std::size_t g = 0; g < model.meshes.size(); ++g) {
        const ModelMesh& mesh = model.meshes[g];
        out.u8(0);
        out.text(nameOr(options.groupNames, g, "group"), 32);
        out.u16(static_cast<std::uint16_t>(mesh.triangleIndices.size()));
        for (int t : mesh.triangleIndices)
            out.u16(static_cast<std::uint16_t>(t));
        // Going through int8 turns −1 (no material) into the byte 0xFF, which the reader's i8
        // reads back as −1.
        out.u8(static_cast<std::uint8_t>(static_cast<std::int8_t>(mesh.materialIndex)));
    }

    out.u16(static_cast<std::uint16_t>(model.materials.size()));
    for (std::size_t m = 0; m < model.materials.size(); ++m) {
        const ModelMaterial& mat = model.materials[m];
        out.text(nameOr(options.materialNames, m, "material"), 32);
        for (const auto* colour : {&mat.ambient, &mat.diffuse, &mat.specular, &mat.emissive})
            for (float c : *colour)
                out.f32(c);
        out.f32(mat.shininess);
        out.f32(1.0f); // transparency: opaque
        out.u8(0); // mode
        out.text(mat.textureFile, 128);
        out.text("", 128); // no alpha map
    }

    if (options.animationBlock) {
        out.f32(24.0f); // frames per second
        out.f32(0.0f); // current time
        out.u32(1); // total frames
        out.u16(0); // joints
    }
    return std::move(out.bytes);
}
