#pragma once
// Where tests find the source tree (fixtures, Data/) and the build tree.
#include <string>

inline std::string sourcePath(const std::string& relative)
{
    return std::string(VELMORA_SOURCE_DIR) + "/" + relative;
}

inline std::string binaryPath(const std::string& relative)
{
    return std::string(VELMORA_BINARY_DIR) + "/" + relative;
}
