#pragma once

#include "ui/common/stretched_pixmap.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QRect>

#include <future>
#include <optional>

class QPainter;

namespace common {
class WorkThread;
} // namespace common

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

    // Another JPEG in place of the compiled-in photograph, decoded at the next paint.
    void setPictureData(const QByteArray &data);

    // The compiled-in photograph, decoded. Throws JpegError, or std::runtime_error
    // when it cannot be read. Touches no widget: any thread may call it.
    static QImage decodePhoto();

    // A decoding of the compiled-in photograph begun elsewhere (decodePhoto() on
    // another thread); the first paint takes its result, or its error, instead of
    // decoding. Waits for it only then. When the thread is given, the first
    // stretch can be done there too (prepare()).
    void setDecodedPhoto(std::shared_future<QImage> photo, common::WorkThread *thread = nullptr);

    // Begins the photograph's stretch for the area on the thread given with it,
    // if any, for the paint that follows to take.
    void prepare(const QRect &area, qreal ratio);

    // The window-coloured bands around the picture, and the picture; area: the
    // whole client area (the scroll range); exposed: what needs painting.
    void paintBands(QPainter &painter, const QRect &area, const QRect &exposed, const QColor &windowColor);
    void paintPicture(QPainter &painter, const QRect &area, const QRect &exposed, const QColor &windowColor);

private:
    enum class State { NotLoaded, Loaded, Failed };

    void load();
    void fail(const QString &message);

    std::optional<QByteArray> m_pictureData;
    std::shared_future<QImage> m_decodedPhoto;
    common::WorkThread *m_thread = nullptr;
    State m_state = State::NotLoaded;
    QImage m_picture;
    StretchedPixmap m_scaled;
};

} // namespace ui
