// Feeds arbitrary bytes to the JPEG reader. Pictures whose header claims more than a
// megapixel are skipped: the reader would honestly allocate what the header says, which
// only measures the fuzzer's memory limit.
#include "support/CImage.h"

#include <QtGlobal>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace {
void silence(QtMsgType, const QMessageLogContext&, const QString&)
{
}

struct QuietErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void bail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<QuietErrors*>(cinfo->err)->jump, 1);
}

void discard(j_common_ptr)
{
}

// The picture size from the header, or 0 when the header cannot be read.
unsigned long long claimedPixels(const uint8_t* data, size_t size)
{
    jpeg_decompress_struct cinfo;
    QuietErrors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = bail;
    errors.pub.output_message = discard;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const unsigned long long pixels = 1ULL * cinfo.image_width * cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(silence), true);
    (void)quiet;

    if (claimedPixels(data, size) > 1024 * 1024)
        return 0;
    CImage image;
    if (image.loadJPEG(data, size)) {
        const std::size_t bytes = std::size_t(image.width) * std::size_t(image.height) * 3;
        volatile unsigned char sink = image.pixels[0];
        sink = image.pixels[bytes - 1];
        (void)sink;
    }
    image.release();
    return 0;
}
