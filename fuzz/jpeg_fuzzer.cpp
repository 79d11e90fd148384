#include "ui/common/jpeg_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QImage image;
    try {
        image = ui::decodeJpeg(QByteArrayView(data, qsizetype(size)));
    } catch (const ui::JpegError &) {
        return 0;
    }
    if (image.isNull() || image.format() != QImage::Format_RGB32)
        std::abort();
    // Read every pixel, so that a short buffer shows, and hold the decoder to opaque pixels.
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0xff)
                std::abort();
        }
    }
    return 0;
}
