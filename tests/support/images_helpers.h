#pragma once
// Small tools for the picture tests: a scratch directory, raw file I/O and ImageMagick as an
// independent writer and reader of image files.
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

class ScratchDir {
public:
    ScratchDir()
        : dir(QDir::tempPath() + "/velmora-images-XXXXXX")
    {
    }
    bool valid() const { return dir.isValid(); }
    std::string file(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

private:
    QTemporaryDir dir;
};

inline void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool fileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

inline bool imageMagickAvailable()
{
    return std::system("convert -version > /dev/null 2>&1") == 0;
}

// Runs ImageMagick's convert with the given arguments; true on success.
inline bool convert(const std::string& arguments)
{
    return std::system(("convert " + arguments + " > /dev/null 2>&1").c_str()) == 0;
}
