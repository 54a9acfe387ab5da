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
    const Vector3i d1 = divided(axis1, t);
    const Vector3i d2 = divided(axis2, t);
    const auto written = static_cast<std::size_t>(std::min(channels, 4));

    auto computeRow = [&](int r) {
        unsigned char* out = pixels + static_cast<std::size_t>(r) * t * channels;
        const Vector3i rowStart = centre + scaled(d2, r - t / 2);
        for (int c = 0; c < t; ++c) {
            const Vector3i cell = rowStart + scaled(d1, c - t / 2);
            const std::array<float, 4> colour = colourAt(cell);
            for (std::size_t ch = 0; ch < written; ++ch)
                out[ch] = toByte(colour[ch]);
            out += channels;
        }
    };

    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, t);
    if (threads == 1) {
        for (int r = 0; r < t; ++r)
            computeRow(r);
        return;
    }
    // Rows are handed out one at a time: rows over the sea cost less than rows
    // over mountains, so fixed blocks would leave cores idle.
    std::atomic<int> nextRow{0};
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    auto work = [&] {
        for (int r = nextRow++; r < t; r = nextRow++)
            computeRow(r);
    };
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& w : workers)
        w.join();
}
