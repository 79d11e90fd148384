#include "ui/common/stretched_pixmap.h"

namespace ui {

const QPixmap &StretchedPixmap::of(const QImage &picture, QSize size, qreal ratio)
{
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    if (m_pixmap.size() != pixels || m_pixmap.devicePixelRatio() != ratio) {
        m_pixmap = QPixmap::fromImage(picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        m_pixmap.setDevicePixelRatio(ratio);
    }
    return m_pixmap;
}

} // namespace ui
