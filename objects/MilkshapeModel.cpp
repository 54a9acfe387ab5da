#include "objects/MilkshapeModel.h"
#include "support/DataPaths.h"

#include <QtGlobal>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Empty with a reason when the file cannot be read whole.
std::string readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    // A folder opens like a file on Linux, and its end lies at a huge offset:
    // reading it whole would ask for exabytes.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return "it is a folder, not a file";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return "the file cannot be opened";
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok ? std::string() : "the file cannot be read";
}

} // namespace

bool MilkshapeModel::load(const std::string& dir, const std::string& fileName)
{
    directory = dir;
    setData(ModelData{});
    const std::string path = dir + fileName;
    std::vector<std::uint8_t> bytes;
    // The caller's box says only that there is no model; the warning says
    // which file and why.
    if (const std::string problem = readWholeFile(findDataFile(path), bytes); !problem.empty()) {
        qWarning("Invalid ms3d file %s: %s", path.c_str(), problem.c_str());
        return false;
    }

    ModelData data;
    const Ms3dStatus status = readMs3d(bytes, data);
    if (status != Ms3dStatus::Ok) {
        qWarning("Invalid ms3d file %s: %s", path.c_str(), ms3dStatusText(status));
        return false;
    }
    setData(std::move(data));
    reloadTextures();
    return true;
}
