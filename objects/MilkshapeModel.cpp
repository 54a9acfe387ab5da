#include "objects/MilkshapeModel.h"
#include "support/DataPaths.h"

#include <QtGlobal>

#include <cstdio>
#include <vector>

namespace {

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

} // namespace

bool MilkshapeModel::load(const std::string& dir, const std::string& fileName)
{
    directory = dir;
    setData(ModelData{});
    const std::string path = dir + fileName;
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(findDataFile(path), bytes))
        return false;

    ModelData data;
    const Ms3dStatus status = readMs3d(bytes, data);
    if (status != Ms3dStatus::Ok) {
        // Files that are not models at all are the caller's message; a broken
        // model file deserves a word on what is wrong with it.
        if (status == Ms3dStatus::Truncated || status == Ms3dStatus::BadIndex)
            qWarning("Invalid ms3d file %s: %s", path.c_str(), ms3dStatusText(status));
        return false;
    }
    setData(std::move(data));
    reloadTextures();
    return true;
}
