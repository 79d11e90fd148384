#include "ui/about_window/thumb_image.h"

#include "lessons/error_report.h"
#include "ui/common/jpeg_decoder.h"

#include <QFile>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace ui {

namespace {

// Fixed look: what shows where the photograph cannot be.
constexpr QColor kEmptyColor(255, 255, 255);

} // namespace

ThumbImage::ThumbImage(const QString &sourcePath, QWidget *parent)
    : QWidget(parent)
    , m_sourcePath(sourcePath)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ThumbImage::decodeOnce()
{
    if (m_decoded)
        return;
    m_decoded = true;
    QString failure;
    QFile file(m_sourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.fileName() % QStringLiteral(": ") % file.errorString();
    } else {
        try {
            m_photo = decodeJpeg(file.readAll());
        } catch (const JpegError &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (failure.isEmpty())
        return;
    // The control stays white. Queued: a modal error box must not open in the middle of a paint.
    QMetaObject::invokeMethod(
        this, [failure] { lessons::reportError(failure); }, Qt::QueuedConnection);
}

void ThumbImage::paintEvent(QPaintEvent *event)
{
    decodeOnce();
    QPainter painter(this);
    const QRect area = event->rect();
    if (m_photo.isNull() || area.isEmpty()) {
        painter.fillRect(area, kEmptyColor);
        return;
    }
    const QPixmap &photo = m_scaled.of(m_photo, size(), devicePixelRatioF());
    const qreal ratio = photo.devicePixelRatio();
    painter.drawPixmap(
        area, photo, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toRect());
}

void ThumbImage::resizeEvent(QResizeEvent *)
{
    m_scaled.clear();
}

// Clicks stop here rather than reaching the window, and do nothing.
void ThumbImage::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void ThumbImage::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void ThumbImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

} // namespace ui
