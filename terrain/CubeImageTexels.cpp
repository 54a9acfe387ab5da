#include "terrain/CubeImageTexels.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

Vector3i divided(const Vector3i& v, int t)
{
    return {v.x / t, v.y / t, v.z / t};
}

Vector3i scaled(const Vector3i& v, int s)
{
    return {v.x * s, v.y * s, v.z * s};
}

unsigned char toByte(float channel)
{
    // The colour functions keep channels within 0 … 1; anything outside is
    // clamped instead of wrapping around in the byte.
    const float v = std::clamp(channel, 0.0f, 1.0f) * 255.0f;
    return static_cast<unsigned char>(v);
}

} // namespace

void computeCubeTexels(unsigned char* pixels, int t, int channels, const Vector3i& centre, const Vector3i& axis1,
                       const Vector3i& axis2, const TexelColour& colourAt, int threads)
{
    if (!pixels || t <= 0 || channels <= 0)
        return;
    // What a row needs, by value: each thread works from a copy of its own.
    // Read through references, these values sat on the calling thread's stack
    // beside the ones it writes for every texel, and the cores fought over that
    // cache line texel by texel: two threads took longer than one.
    struct Rows {
        unsigned char* pixels;
        int t;
        int channels;
        std::size_t written;
        Vector3i centre;
        Vector3i d1;
        Vector3i d2;

        void compute(int r, const TexelColour& colourAt) const
        {
            unsigned char* out = pixels + static_cast<std::size_t>(r) * t * channels;
            const Vector3i rowStart = centre + scaled(d2, r - t / 2);
            for (int c = 0; c < t; ++c) {
                const Vector3i cell = rowStart + scaled(d1, c - t / 2);
                const std::array<float, 4> colour = colourAt(cell);
                for (std::size_t ch = 0; ch < written; ++ch)
                    out[ch] = toByte(colour[ch]);
                out += channels;
            }
        }
    };
    const Rows rows{
        pixels,           t, channels, static_cast<std::size_t>(std::min(channels, 4)), centre, divided(axis1, t),
        divided(axis2, t)};

    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, t);
    if (threads == 1) {
        for (int r = 0; r < t; ++r)
            rows.compute(r, colourAt);
        return;
    }
    // Rows are handed out one at a time: rows over the sea cost less than rows
    // over mountains, so fixed blocks would leave cores idle. The counter has a
    // cache line to itself.
    struct alignas(64) Counter {
        std::atomic<int> next{0};
    } nextRow;
    auto work = [&nextRow, rows, colourAt] {
        for (int r = nextRow.next++; r < rows.t; r = nextRow.next++)
            rows.compute(r, colourAt);
    };
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads - 1));
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& w : workers)
        w.join();
}
