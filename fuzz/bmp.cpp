// Feeds arbitrary bytes to the BMP path: Qt's BMP decoder followed by our conversion with
// colour key or glass alpha (chosen from the input length so both get exercised).
// Pictures whose header claims more than a megapixel are skipped: Qt honestly allocates
// what the header says, and converting that many blank pixels only slows the search down.
#include "support/CImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {
void silence(QtMsgType, const QMessageLogContext&, const QString&)
{
}

long long claimedPixels(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    const QSize claimed = reader.size();
    return claimed.isValid() ? 1LL * claimed.width() * claimed.height() : 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(silence), true);
    (void)quiet;

    if (claimedPixels(data, size) > 1024 * 1024)
        return 0;
    CImage image;
    if (image.loadBMP(data, size, (size & 1) != 0, (size & 2) != 0)) {
        const std::size_t bytes = std::size_t(image.width) * std::size_t(image.height) * 4;
        volatile unsigned char sink = image.pixels[0];
        sink = image.pixels[bytes - 1];
        (void)sink;
    }
    image.release();
    return 0;
}
