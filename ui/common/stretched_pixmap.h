#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

namespace ui {

// A picture stretched to a size, aspect ratio ignored and without smoothing.
// The stretch is done once per size and device pixel ratio; every paint after
// that is a plain copy.
class StretchedPixmap {
public:
    // size in device-independent pixels.
    const QPixmap &of(const QImage &picture, QSize size, qreal ratio);
    void clear() { m_pixmap = QPixmap(); }

private:
    QPixmap m_pixmap;
};

} // namespace ui
