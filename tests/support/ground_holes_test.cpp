// The hole finder the flight tests use: space cut off from the sky is a hole,
// space the sky reaches (under a boulder on the skyline) is not.
#include "common/GroundHoles.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr QRgb kSpace = 0xffff00ff;

// Sky (space) above row 20, grey ground below, in a 64 × 48 picture.
QImage landscape()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(kSpace);
    QPainter(&image).fillRect(0, 20, 64, 28, QColor(90, 90, 85));
    return image;
}

TEST(GroundHoles, SpaceCutOffFromTheSkyIsCountedAndTheSkyIsNot)
{
    struct Case {
        const char* what;
        std::function<void(QImage&)> draw;
        int holes;
    };
    const Case cases[] = {
        {"the bare landscape", [](QImage&) {}, 0},
        {"a pinhole in the ground", [](QImage& i) { i.setPixel(30, 35, kSpace); }, 1},
        {"a crack along a patch edge",
         [](QImage& i) {
             for (int x = 10; x < 40; x += 2)
                 i.setPixel(x, 30, kSpace);
         },
         15},
        {"a notch in the skyline under a star",
         [](QImage& i) {
             i.setPixel(40, 19, qRgb(255, 120, 255));
             i.setPixel(40, 20, kSpace);
         },
         0},
        {"a dent two pixels under the skyline", [](QImage& i) { i.setPixel(12, 21, kSpace); }, 0},
        {"a pinhole three pixels under the skyline", [](QImage& i) { i.setPixel(12, 22, kSpace); }, 1},
        {"a star below a boulder's overhang, the sky joined around it",
         [](QImage& i) {
             QPainter p(&i);
             p.fillRect(20, 10, 12, 6, QColor(40, 40, 40)); // the boulder above the ground
             i.setPixel(25, 17, qRgb(255, 255, 255));
         },
         0},
    };
    for (const Case& c : cases) {
        QImage image = landscape();
        c.draw(image);
        EXPECT_EQ(spaceThroughTheGround(image), c.holes) << c.what;
    }
}

} // namespace
