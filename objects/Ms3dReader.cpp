#include "objects/Ms3dReader.h"

#include <bit>
#include <cstring>

namespace {

constexpr char kIdentifier[10] = {'M', 'S', '3', 'D', '0', '0', '0', '0', '0', '0'};

// Record sizes of the fixed-size sections, in bytes.
constexpr std::size_t kVertexSize = 15;
constexpr std::size_t kTriangleSize = 70;
constexpr std::size_t kMaterialSize = 361;
constexpr std::size_t kGroupHeadSize = 1 + 32 + 2; // flags, name, triangle count
constexpr std::size_t kNameSize = 32;
constexpr std::size_t kFileNameSize = 128;

// A little-endian cursor that never moves past the end of its buffer: every
// section is checked with `has` before its fields are taken.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> data)
        : data(data)
    {
    }

    bool has(std::size_t n) const { return n <= data.size() - pos; }
    // `count` records of `size` bytes each, without overflowing size_t.
    bool hasRecords(std::size_t count, std::size_t size) const { return count <= (data.size() - pos) / size; }
    void skip(std::size_t n) { pos += n; }

    std::uint8_t u8() { return data[pos++]; }
    std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16()
    {
        std::uint16_t v = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return v;
    }
    std::uint32_t u32()
    {
        std::uint32_t v = std::uint32_t(data[pos]) | (std::uint32_t(data[pos + 1]) << 8) |
            (std::uint32_t(data[pos + 2]) << 16) | (std::uint32_t(data[pos + 3]) << 24);
        pos += 4;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    void floats(float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = f32();
    }
    // A zero-terminated text in a fixed field; a field without terminator is
    // taken whole.
    std::string text(std::size_t field)
    {
        const char* begin = reinterpret_cast<const char*>(data.data() + pos);
        std::size_t len = 0;
        while (len < field && begin[len] != '\0')
            ++len;
        pos += field;
        return std::string(begin, len);
    }
    const std::uint8_t* here() const { return data.data() + pos; }

private:
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
};

Ms3dStatus parse(Cursor& in, ModelData& model)
{
    if (!in.has(sizeof kIdentifier) || std::memcmp(in.here(), kIdentifier, sizeof kIdentifier) != 0)
        return Ms3dStatus::BadIdentifier;
    in.skip(sizeof kIdentifier);
    if (!in.has(4))
        return Ms3dStatus::Truncated;
    const std::int32_t version = in.i32();
    if (version != 3 && version != 4)
        return Ms3dStatus::BadVersion;

    if (!in.has(2))
        return Ms3dStatus::Truncated;
    const std::size_t vertexCount = in.u16();
    if (!in.hasRecords(vertexCount, kVertexSize))
        return Ms3dStatus::Truncated;
    model.vertices.resize(vertexCount);
    for (ModelVertex& v : model.vertices) {
        in.skip(1); // editor flags
        in.floats(v.location.data(), 3);
        v.boneId = in.i8();
        in.skip(1); // reference count
    }

    if (!in.has(2))
        return Ms3dStatus::Truncated;
    const std::size_t triangleCount = in.u16();
    if (!in.hasRecords(triangleCount, kTriangleSize))
        return Ms3dStatus::Truncated;
    model.triangles.resize(triangleCount);
    for (ModelTriangle& t : model.triangles) {
        in.skip(2); // editor flags
        for (int& index : t.vertexIndices) {
            index = in.u16();
            if (static_cast<std::size_t>(index) >= vertexCount)
                return Ms3dStatus::BadIndex;
        }
        for (auto& normal : t.vertexNormals)
            in.floats(normal.data(), 3);
        in.floats(t.s.data(), 3);
        in.floats(t.t.data(), 3);
        // The file counts t from the top of the picture; OpenGL from the bottom.
        for (float& value : t.t)
            value = 1.0f - value;
        in.skip(2); // smoothing group, group index
    }

    if (!in.has(2))
        return Ms3dStatus::Truncated;
    const std::size_t groupCount = in.u16();
    // Each group needs at least its head and its material byte; checking that
    // first keeps a lying count from reserving a huge table.
    if (!in.hasRecords(groupCount, kGroupHeadSize + 1))
        return Ms3dStatus::Truncated;
    model.meshes.resize(groupCount);
    for (ModelMesh& mesh : model.meshes) {
        if (!in.has(kGroupHeadSize))
            return Ms3dStatus::Truncated;
        in.skip(1 + kNameSize); // flags, name
        const std::size_t k = in.u16();
        if (!in.hasRecords(k, 2))
            return Ms3dStatus::Truncated;
        mesh.triangleIndices.resize(k);
        for (int& index : mesh.triangleIndices) {
            index = in.u16();
            if (static_cast<std::size_t>(index) >= triangleCount)
                return Ms3dStatus::BadIndex;
        }
        if (!in.has(1))
            return Ms3dStatus::Truncated;
        const int material = in.i8();
        mesh.materialIndex = material < 0 ? -1 : material;
    }

    if (!in.has(2))
        return Ms3dStatus::Truncated;
    const std::size_t materialCount = in.u16();
    if (!in.hasRecords(materialCount, kMaterialSize))
        return Ms3dStatus::Truncated;
    model.materials.resize(materialCount);
    for (ModelMaterial& m : model.materials) {
        in.skip(kNameSize);
        in.floats(m.ambient.data(), 4);
        in.floats(m.diffuse.data(), 4);
        in.floats(m.specular.data(), 4);
        in.floats(m.emissive.data(), 4);
        m.shininess = in.f32();
        in.skip(4 + 1); // transparency, mode
        m.textureFile = in.text(kFileNameSize);
        in.skip(kFileNameSize); // alpha map
    }
    // Materials come after the groups, so group references are checked last.
    for (const ModelMesh& mesh : model.meshes)
        if (mesh.materialIndex >= static_cast<int>(materialCount))
            return Ms3dStatus::BadIndex;
    return Ms3dStatus::Ok;
}

} // namespace

Ms3dStatus readMs3d(std::span<const std::uint8_t> bytes, ModelData& out)
{
    ModelData model;
    Cursor in(bytes);
    const Ms3dStatus status = parse(in, model);
    out = status == Ms3dStatus::Ok ? std::move(model) : ModelData{};
    return status;
}

const char* ms3dStatusText(Ms3dStatus status)
{
    switch (status) {
    case Ms3dStatus::Ok:
        return "no error";
    case Ms3dStatus::BadIdentifier:
        return "not an ms3d file";
    case Ms3dStatus::BadVersion:
        return "unsupported ms3d version";
    case Ms3dStatus::Truncated:
        return "file is truncated";
    case Ms3dStatus::BadIndex:
        return "index out of range";
    }
    return "unknown error";
}
