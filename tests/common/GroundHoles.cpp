#include "common/GroundHoles.h"

#include <vector>

bool isSpacePixel(QRgb p)
{
    return qRed(p) > 250 && qGreen(p) < 5 && qBlue(p) > 250;
}

int spaceThroughTheGround(const QImage& image)
{
    const int w = image.width(), h = image.height();
    // The sky is space and the stars drawn over it (magenta mixed with their
    // light keeps its hue); the ground is grey or brown.
    std::vector<char> space(static_cast<std::size_t>(w) * h), skyLike(space.size()), sky(space.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            space[i] = isSpacePixel(p);
            skyLike[i] = qRed(p) - qGreen(p) > 40 && qBlue(p) - qGreen(p) > 40;
        }
    std::vector<int> open;
    const auto reach = [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        if (skyLike[i] && !sky[i]) {
            sky[i] = 1;
            open.push_back(static_cast<int>(i));
        }
    };
    for (int x = 0; x < w; ++x)
        reach(x, 0);
    for (int y = 0; y < h; ++y) {
        reach(0, y);
        reach(w - 1, y);
    }
    while (!open.empty()) {
        const int i = open.back();
        open.pop_back();
        const int x = i % w, y = i / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h)
                    reach(x + dx, y + dy);
    }
    // A pixel of space at most two pixels from the sky is a dent in the
    // skyline (a crest seen edge-on far away), not a hole in the ground.
    constexpr int kSkyline = 2;
    int holes = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (!space[i] || sky[i])
                continue;
            bool nearSky = false;
            for (int dy = -kSkyline; dy <= kSkyline && !nearSky; ++dy)
                for (int dx = -kSkyline; dx <= kSkyline && !nearSky; ++dx)
                    if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h)
                        nearSky = sky[static_cast<std::size_t>(y + dy) * w + x + dx];
            holes += nearSky ? 0 : 1;
        }
    return holes;
}
