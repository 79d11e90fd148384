#include "ui/common/jpeg_decoder.h"

namespace ui {

QImage decodeJpeg(QByteArrayView)
{
    throw JpegError("JPEG decoder not built yet");
}

} // namespace ui
