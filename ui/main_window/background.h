#pragma once

#include "ui/common/stretched_pixmap.h"
#include "ui/main_window/startup_handover.h"

#include <QImage>
#include <QObject>
#include <QRect>

#include <functional>
#include <future>

class QPainter;

namespace ui {

// Paints the photograph into a window's client area, scaled to fit against the
// right edge and centred vertically, and fills the rest with the window colour.
class Background : public QObject {
    Q_OBJECT

public:
    // The photograph's own size, from which its placement is scaled.
    static constexpr QSize kPictureSize {1024, 768};

    explicit Background(QObject *parent = nullptr);

    // Where the picture goes in an area: scaled to fit with its aspect ratio,
    // against the right edge, centred vertically.
    static QRect placement(const QRect &area);

    // The compiled-in photograph, decoded. Throws JpegError, or std::runtime_error
    // when it cannot be read. Touches no widget: any thread may call it.
    static QImage decodePhoto();
    // The same, stretched to a size in device pixels as StretchedPixmap does,
    // without the decoded photograph ever whole in memory. Throws as decodePhoto().
    static QImage stretchedPhoto(QSize pixels);

    // What start-up hands the first paint: a photograph decoded ahead, which
    // that paint takes instead of decoding it; or else the stretch to keep,
    // begun beside the GUI thread, for which the first paint draws the
    // photograph a band of rows at a time as it is decoded. Ignored after that paint.
    void takeStartupWork(StartupHandover handover);

    // The window-coloured bands around the picture, and the picture; area: the
    // whole client area (the scroll range); exposed: what needs painting.
    void paintBands(QPainter &painter, const QRect &area, const QRect &exposed, const QColor &windowColor);
    void paintPicture(QPainter &painter, const QRect &area, const QRect &exposed, const QColor &windowColor);

private:
    // The picture drawn a band at a time as it is decoded and stretched, neither
    // of them ever whole in memory; false when it cannot be drawn so.
    bool paintAsDecoded(
        QPainter &painter, const QRect &picture, const QRect &target, const QColor &windowColor);
    void load();
    void fail(const QString &message);

    // Until the first paint: the photograph to come, decoded then by default,
    // and its first stretch.
    std::shared_future<QImage> m_photo;
    std::function<std::future<QImage>(QSize pixels)> m_stretch;
    // The photograph, decoded, only while it is being stretched; the stretch
    // is kept.
    QImage m_picture;
    StretchedPixmap m_scaled;
    bool m_failed = false;
};

} // namespace ui
