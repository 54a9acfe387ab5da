/*
 * Encodes Pictures byte by byte into 24-bit BMP, 8-bit palette BMP and single-channel run-length
 * SGI. Small helpers append 16- and 32-bit values little-endian for BMP and big-endian for SGI,
 * and packRow compresses one SGI row. Every encoder writes rows bottom first, as both formats
 * store them.
 */
#include "tools/databuilder/ImageFiles.h"

#include <algorithm>
#include <cstring>

namespace {

void le16(Bytes& b, std::uint32_t v)
{
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
void le32(Bytes& b, std::uint32_t v)
{
    // The low half goes first, so the four bytes come out least significant first.
    le16(b, v & 0xffff);
    le16(b, v >> 16);
}
void be16(Bytes& b, std::uint32_t v)
{
    b.push_back((v >> 8) & 0xff);
    b.push_back(v & 0xff);
}
void be32(Bytes& b, std::uint32_t v)
{
    be16(b, v >> 16);
    be16(b, v & 0xffff);
}

// One row in SGI run-length form: runs of equal bytes become (count, value),
// everything else literal packets (0x80 | count, bytes...); 0 ends the row.
Bytes packRow(const std::uint8_t* row, int n)
{
    Bytes out;
    int i = 0;
    while (i < n) {
        int run = 1;
        // A run is capped at 127, the largest count that fits beside the 0x80 flag in the packet
        // byte.
        while (i + run < n && run < 127 && row[i + run] == row[i])
            ++run;
        // Runs shorter than three are left to literal packets. Example: 5 5 5 5 7 8 packs to 4 5,
        // then 0x82 7 8, then 0.
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // Literal packet up to the next run of three or more.
        int start = i, count = 0;
        while (i < n && count < 127) {
            // A literal stops just before three equal bytes, so the next pass can take them as a
            // run.
            if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2])
                break;
            ++i;
            ++count;
        }
        out.push_back(static_cast<std::uint8_t>(0x80 | count));
        out.insert(out.end(), row + start, row + start + count);
    }
    out.push_back(0);
    return out;
}

} // namespace

Bytes encodeBmp(const Picture& p)
{
    // Rows pad to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
    const std::uint32_t stride = (static_cast<std::uint32_t>(p.width) * 3 + 3) & ~3u;
    const std::uint32_t dataSize = stride * static_cast<std::uint32_t>(p.height);
    Bytes b;
    // 54 is the 14-byte file header plus the 40-byte info header.
    b.reserve(54 + dataSize);
    b.push_back('B');
    b.push_back('M');
    le32(b, 54 + dataSize);
    le32(b, 0);
    le32(b, 54);
    le32(b, 40); // BITMAPINFOHEADER
    le32(b, static_cast<std::uint32_t>(p.width));
    le32(b, static_cast<std::uint32_t>(p.height)); // positive: bottom row first
    le16(b, 1);
    le16(b, 24);
    le32(b, 0); // no compression
    le32(b, dataSize);
    le32(b, 2835); // 72 dpi
    le32(b, 2835);
    le32(b, 0);
    le32(b, 0);
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = p.at(x, y);
            const std::uint8_t r = px[0];
            // Pictures with any channel count other than three write their first channel as grey.
            const std::uint8_t g = p.channels == 3 ? px[1] : r;
            const std::uint8_t bl = p.channels == 3 ? px[2] : r;
            // BMP stores each pixel as blue, green, red.
            b.push_back(bl);
            b.push_back(g);
            b.push_back(r);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(p.width) * 3; pad < stride; ++pad)
            b.push_back(0);
    }
    return b;
}

Bytes encodeBmpGrey(const Picture& p)
{
    const std::uint32_t stride = (static_cast<std::uint32_t>(p.width) + 3) & ~3u;
    const std::uint32_t dataSize = stride * static_cast<std::uint32_t>(p.height);
    // Pixel data follows the headers and a 256-entry palette of four bytes per entry.
    const std::uint32_t offset = 54 + 256 * 4;
    Bytes b;
    b.reserve(offset + dataSize);
    b.push_back('B');
    b.push_back('M');
    le32(b, offset + dataSize);
    le32(b, 0);
    le32(b, offset);
    le32(b, 40); // BITMAPINFOHEADER
    le32(b, static_cast<std::uint32_t>(p.width));
    le32(b, static_cast<std::uint32_t>(p.height)); // positive: bottom row first
    le16(b, 1);
    le16(b, 8);
    le32(b, 0); // no compression
    le32(b, dataSize);
    le32(b, 2835);
    le32(b, 2835);
    le32(b, 256); // palette entries
    le32(b, 0);
    // Entry g is the grey g, so each pixel byte is its own brightness.
    for (std::uint32_t g = 0; g < 256; ++g) {
        b.push_back(static_cast<std::uint8_t>(g));
        b.push_back(static_cast<std::uint8_t>(g));
        b.push_back(static_cast<std::uint8_t>(g));
        b.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x)
            b.push_back(p.at(x, y)[0]);
        for (std::uint32_t pad = static_cast<std::uint32_t>(p.width); pad < stride; ++pad)
            b.push_back(0);
    }
    return b;
}

Bytes encodeSgiRle(const Picture& grey)
{
    const int w = grey.width, h = grey.height;
    std::vector<Bytes> rows(h);
    for (int r = 0; r < h; ++r) {
        // SGI rows go from the bottom of the picture up.
        std::vector<std::uint8_t> line(w);
        for (int x = 0; x < w; ++x)
            line[x] = grey.at(x, h - 1 - r)[0];
        rows[r] = packRow(line.data(), w);
    }
    Bytes b;
    be16(b, 474); // magic
    b.push_back(1); // run-length storage
    b.push_back(1); // one byte per channel
    be16(b, 2); // a single-channel picture
    be16(b, static_cast<std::uint32_t>(w));
    be16(b, static_cast<std::uint32_t>(h));
    be16(b, 1);
    // The minimum and maximum over all pixel bytes go into the header.
    std::uint8_t lo = 255, hi = 0;
    for (std::uint8_t v : grey.pixels) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    be32(b, lo);
    be32(b, hi);
    be32(b, 0);
    const char name[80] = "velmora caustic";
    b.insert(b.end(), name, name + 80);
    be32(b, 0); // normal colour map
    // Zero-fills the rest of the 512-byte header.
    b.resize(512, 0);
    // After the header come a start table and a length table of h four-byte entries each, so row
    // data begins at 512 + 8h: 2560 for a 256-row picture.
    std::uint32_t offset = 512 + 8 * static_cast<std::uint32_t>(h);
    for (int r = 0; r < h; ++r) {
        // Each row starts where the previous one ended, in the same bottom-first order in which
        // the rows are appended below.
        be32(b, offset);
        offset += static_cast<std::uint32_t>(rows[r].size());
    }
    for (int r = 0; r < h; ++r)
        be32(b, static_cast<std::uint32_t>(rows[r].size()));
    for (const Bytes& row : rows)
        b.insert(b.end(), row.begin(), row.end());
    return b;
}
