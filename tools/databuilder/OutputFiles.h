#pragma once
// File output for the data builder: every generated file is compared with what
// is already on disk and rewritten only when its bytes differ, so repeated runs
// leave timestamps alone and a half-written file never replaces a good one.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

class OutputFiles {
public:
    explicit OutputFiles(std::filesystem::path root)
        : root(std::move(root))
    {
    }

    // Writes root/relative unless it already holds exactly these bytes. Creates
    // missing folders. Returns false (after a message on stderr) on I/O errors.
    bool put(const std::string& relative, const Bytes& bytes);

    int written = 0;
    int unchanged = 0;
    int failed = 0;
    // Every path handed to put, in order, relative to the root.
    std::vector<std::string> paths;

    const std::filesystem::path& directory() const { return root; }

private:
    std::filesystem::path root;
};

// Whole file contents; empty when the file cannot be read.
Bytes readFileBytes(const std::filesystem::path& path);
