#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

#include <future>
#include <vector>

namespace ui {

// A picture stretched to a size, aspect ratio ignored and without smoothing.
// The stretch is done once per size and device pixel ratio; every paint after
// that is a plain copy.
// The stretch StretchedPixmap::stretched() makes, of a picture that comes a
// band of rows at a time (decodeJpegBands()): each band of source rows gives
// the band of stretched rows taken from it, so neither picture is ever whole
// in memory. Any thread may use one.
class BandStretch {
public:
    // Null when the picture is not one this stretch can take row by row; the
    // caller then stretches the whole picture.
    BandStretch(QSize from, QSize pixels);
    bool isNull() const { return m_rows.empty(); }

    // Source rows first to first + count - 1, the first count rows of band
    // (Format_RGB32, from.width() wide), stretched: the stretched rows taken
    // from them, as rows (reused for the next call), and the first of them.
    // Empty when no stretched row comes from these source rows.
    struct Rows {
        const QImage *image = nullptr;
        int first = 0;
        int count = 0;
    };
    Rows stretch(const QImage &band, int first, int count);

private:
    QSize m_pixels;
    int m_fromWidth = 0;
    std::vector<int> m_columns;
    std::vector<int> m_rows; // the source row of each stretched row
    int m_next = 0; // the next stretched row to make
    QImage m_out;
};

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
    // Keeps the stretch begun elsewhere for this size and ratio if it is done;
    // whether of() is now a plain copy. Never waits: the job may not have begun
    // yet. A stretch that failed is let go.
    bool takePrepared(QSize size, qreal ratio);

private:
    QPixmap m_pixmap;
    std::future<QImage> m_prepared;
    QSize m_preparedPixels;
    qreal m_preparedRatio = 0;
};

} // namespace ui
