#include "ui/about_window/thumb_image.h"

#include "common/error_report.h"
#include "ui/about_window/about_white.h"
#include "ui/common/jpeg_decoder.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace ui {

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
    try {
        m_photo = decodeJpegFile(m_sourcePath);
    } catch (const std::runtime_error &error) {
        // The control stays white.
        common::reportErrorLater(this, QString::fromUtf8(error.what()));
    }
}

void ThumbImage::paintEvent(QPaintEvent *event)
{
    decodeOnce();
    QPainter painter(this);
    const QRect area = event->rect();
    if (m_photo.isNull() || area.isEmpty()) {
        painter.fillRect(area, kAboutWhite);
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
