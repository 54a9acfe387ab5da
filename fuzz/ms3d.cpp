// The ms3d reader on arbitrary bytes: it must never read outside the buffer,
// and whatever it accepts must be self-consistent (every index inside its table).
#include "objects/Ms3dReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ModelData model;
    if (readMs3d(std::span<const std::uint8_t>(data, size), model) != Ms3dStatus::Ok) {
        if (!model.vertices.empty() || !model.triangles.empty() || !model.meshes.empty() || !model.materials.empty())
            std::abort();
        return 0;
    }
    for (const ModelTriangle& t : model.triangles)
        for (int i : t.vertexIndices)
            if (i < 0 || static_cast<std::size_t>(i) >= model.vertices.size())
                std::abort();
    for (const ModelMesh& mesh : model.meshes) {
        if (mesh.materialIndex < -1 || mesh.materialIndex >= static_cast<int>(model.materials.size()))
            std::abort();
        for (int i : mesh.triangleIndices)
            if (i < 0 || static_cast<std::size_t>(i) >= model.triangles.size())
                std::abort();
    }
    return 0;
}
