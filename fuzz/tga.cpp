// Feeds arbitrary bytes to the TGA reader. A successful read must have produced exactly the
// buffer its size claims; touching its last byte lets the sanitizer check that.
#include "support/CImage.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {
void silence(QtMsgType, const QMessageLogContext&, const QString&)
{
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(silence), true);
    (void)quiet;

    CImage image;
    if (image.loadTGA(data, size)) {
        const std::size_t bytes = std::size_t(image.width) * std::size_t(image.height) * image.bitsPerPixel / 8;
        volatile unsigned char sink = image.pixels[0];
        sink = image.pixels[bytes - 1];
        (void)sink;
    }
    image.release();
    return 0;
}
