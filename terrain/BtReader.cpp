#include "terrain/BtReader.h"

#include "terrain/TerrainArea.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kHeaderSize = 256;
constexpr std::size_t kMagicSize = 10;

// Where the bytes come from: a file read in chunks, or a buffer.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    // Copies up to `count` bytes, returns how many there were.
    virtual std::size_t read(unsigned char* out, std::size_t count) = 0;
};

class MemoryInput : public ByteInput {
public:
    MemoryInput(const unsigned char* bytes, std::size_t size) : bytes(bytes), size(size) {}
    std::size_t read(unsigned char* out, std::size_t count) override {
        const std::size_t n = std::min(count, size - pos);
        if (n > 0)
            std::memcpy(out, bytes + pos, n);
        pos += n;
        return n;
    }

private:
    const unsigned char* bytes;
    std::size_t size;
    std::size_t pos = 0;
};

class FileInput : public ByteInput {
public:
    explicit FileInput(std::FILE* file) : file(file) {}
    std::size_t read(unsigned char* out, std::size_t count) override { return std::fread(out, 1, count, file); }

private:
    std::FILE* file;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Little-endian fields of the header.
std::int16_t int16At(const unsigned char* h, std::size_t offset) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(h[offset] | (h[offset + 1] << 8)));
}

std::uint32_t uint32At(const unsigned char* h, std::size_t offset) {
    return std::uint32_t(h[offset]) | (std::uint32_t(h[offset + 1]) << 8) | (std::uint32_t(h[offset + 2]) << 16) |
           (std::uint32_t(h[offset + 3]) << 24);
}

std::int32_t int32At(const unsigned char* h, std::size_t offset) {
    return static_cast<std::int32_t>(uint32At(h, offset));
}

float float32At(const unsigned char* h, std::size_t offset) {
    const std::uint32_t bits = uint32At(h, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double float64At(const unsigned char* h, std::size_t offset) {
    const std::uint64_t bits = std::uint64_t(uint32At(h, offset)) | (std::uint64_t(uint32At(h, offset + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool readFrom(TerrainArea& area, ByteInput& input) {
    area.floatSamples = false;

    // A header cut short reads as zeros, which leaves no grid to fill.
    std::array<unsigned char, kHeaderSize> header{};
    const std::size_t got = input.read(header.data(), header.size());
    if (got < kMagicSize)
        return false;
    const char* versions[] = {"binterr1.0", "binterr1.1", "binterr1.2", "binterr1.3"};
    int version = -1;
    for (int v = 0; v < 4; ++v) {
        if (std::memcmp(header.data(), versions[v], kMagicSize) == 0)
            version = v;
    }
    if (version < 0)
        return false;

    const unsigned char* h = header.data();
    area.columns = int32At(h, 10);
    area.rows = int32At(h, 14);
    int bytesPerSample = 0;
    if (version == 0) {
        bytesPerSample = int32At(h, 18);
        area.isUTM = int16At(h, 22) == 1;
        area.utmZone = int16At(h, 24);
        area.left = float32At(h, 26);
        area.right = float32At(h, 30);
        area.bottom = float32At(h, 34);
        area.top = float32At(h, 38);
        area.floatSamples = int16At(h, 42) == 1;
    } else {
        bytesPerSample = int16At(h, 18);
        area.floatSamples = int16At(h, 20) == 1;
        area.utmZone = int16At(h, 24);
        // 1.3 replaced the UTM flag by a units field; a zone marks UTM there.
        area.isUTM = version == 3 ? area.utmZone != 0 : int16At(h, 22) == 1;
        area.left = float64At(h, 28);
        area.right = float64At(h, 36);
        area.bottom = float64At(h, 44);
        area.top = float64At(h, 52);
        // The 1.3 vertical scale at 62 is not applied: heights are taken as metres.
    }
    area.cornersFromExtents();

    if (!area.allocate())
        return false;

    const std::size_t sampleSize = (area.floatSamples || bytesPerSample == 4) ? 4 : 2;
    const std::size_t total = static_cast<std::size_t>(area.columns) * static_cast<std::size_t>(area.rows);
    constexpr std::size_t kChunkSamples = 16384;
    std::array<unsigned char, kChunkSamples * 4> chunk;
    std::size_t done = 0;
    while (done < total) {
        const std::size_t want = std::min(kChunkSamples, total - done);
        const std::size_t bytes = input.read(chunk.data(), want * sampleSize);
        const std::size_t n = bytes / sampleSize;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t index = done + i;
            const int column = static_cast<int>(index / static_cast<std::size_t>(area.rows));
            const int row = static_cast<int>(index % static_cast<std::size_t>(area.rows));
            const unsigned char* p = chunk.data() + i * sampleSize;
            if (area.floatSamples)
                area.setFromFloat(column, row, float32At(p, 0));
            else if (sampleSize == 4)
                area.setFromInteger(column, row, int32At(p, 0));
            else
                area.setFromInteger(column, row, int16At(p, 0));
        }
        done += n;
        if (n < want)
            break;   // the file ends early
    }
    area.computeMinMax();
    return true;
}

}  // namespace

bool readBTData(TerrainArea& area, const unsigned char* data, std::size_t size) {
    MemoryInput input(data, data ? size : 0);
    return readFrom(area, input);
}

bool readBT(TerrainArea& area, const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    FileInput input(file.get());
    return readFrom(area, input);
}
