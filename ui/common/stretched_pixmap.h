#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

#include <future>

namespace ui {

// A picture stretched to a size, aspect ratio ignored and without smoothing.
// The stretch is done once per size and device pixel ratio; every paint after
// that is a plain copy.
class StretchedPixmap {
public:
    // size in device-independent pixels.
    const QPixmap &of(const QImage &picture, QSize size, qreal ratio);
    // Whether of() for this size and ratio is a plain copy, needing no picture.
    bool holds(QSize size, qreal ratio) const;
    void clear();

    // The stretch of(picture, size, ratio) makes, in device pixels; touches no
    // pixmap, so any thread may call it.
    static QImage stretched(const QImage &picture, QSize pixels);
    static QSize devicePixels(QSize size, qreal ratio);

    // A stretch of the same picture begun elsewhere (stretched() on another
    // thread): the next of() for this size and ratio takes it instead of
    // stretching, waiting for it if need be.
    void prepare(std::future<QImage> stretched, QSize size, qreal ratio);
    bool isPrepared(QSize size, qreal ratio) const;

private:
    QPixmap m_pixmap;
    std::future<QImage> m_prepared;
    QSize m_preparedPixels;
    qreal m_preparedRatio = 0;
};

} // namespace ui
