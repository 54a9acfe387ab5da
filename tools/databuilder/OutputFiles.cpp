/*
 * Writes generated files under a root folder only when their bytes differ from what is already
 * there, and counts how many were written, left unchanged or failed. It also records every path it
 * was offered. put compares sizes first and reads the old file only when they match. A new file
 * goes to a sibling .tmp file that is then renamed over the target.
 */
#include "tools/databuilder/OutputFiles.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

Bytes readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool OutputFiles::put(const std::string& relative, const Bytes& bytes)
{
    // The path is recorded before any check, so paths also lists unchanged and failed files.
    paths.push_back(relative);
    const std::filesystem::path target = root / relative;
    std::error_code ec;
    if (std::filesystem::is_regular_file(target, ec) && std::filesystem::file_size(target, ec) == bytes.size() &&
        readFileBytes(target) == bytes) {
        ++unchanged;
        return true;
    }
    // Errors from create_directories are not acted on here; a folder that could not be made shows
    // up as the write failure below.
    std::filesystem::create_directories(target.parent_path(), ec);
    // Write beside the target and rename, so readers never see a partial file.
    const std::filesystem::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "velmora-data: cannot write %s\n", temp.string().c_str());
            std::filesystem::remove(temp, ec);
            ++failed;
            return false;
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::fprintf(stderr, "velmora-data: cannot replace %s: %s\n", target.string().c_str(), ec.message().c_str());
        std::filesystem::remove(temp, ec);
        ++failed;
        return false;
    }
    ++written;
    return true;
}
