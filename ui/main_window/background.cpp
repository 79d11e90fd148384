#include "ui/main_window/background.h"

#include "common/error_report.h"
#include "resources/resource_paths.h"
#include "ui/common/jpeg_decoder.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

namespace ui {

namespace {

// Decodes the photograph and stretches it to pixels a band of rows at a time,
// handing on each band of stretched rows; take() returns false to end there.
// False when the photograph cannot be stretched so. Throws as decodePhoto().
bool stretchPhotoInBands(QSize pixels, const std::function<bool(const BandStretch::Rows &)> &take)
{
    std::optional<BandStretch> stretch;
    decodeJpegFileBands(resources::kBackgroundPhoto.toString(),
        {[&](QSize size) {
             stretch.emplace(size, pixels);
             return !stretch->isNull();
         },
            [&](const QImage &band, int first, int count) {
                const BandStretch::Rows rows = stretch->stretch(band, first, count);
                return rows.count == 0 || take(rows);
            }});
    return stretch && !stretch->isNull();
}

} // namespace

Background::Background(QObject *parent)
    : QObject(parent)
    , m_photo(std::async(std::launch::deferred, &decodePhoto))
{
}

QRect Background::placement(const QRect &area)
{
    const int width = std::max(area.width(), 0);
    const int height = std::max(area.height(), 0);
    // Halves go to the even neighbour (772.5 -> 772): rounding them up would make
    // the picture a pixel taller at some widths.
    const float scale
        = std::min(float(width) / float(kPictureSize.width()), float(height) / float(kPictureSize.height()));
    const int w = int(std::nearbyint(float(kPictureSize.width()) * scale));
    const int h = int(std::nearbyint(float(kPictureSize.height()) * scale));
    return {area.x() + width - w, area.y() + (height - h) / 2, w, h};
}

void Background::paintBands(
    QPainter &painter, const QRect &area, const QRect &exposed, const QColor &windowColor)
{
    const QRect picture = placement(area);
    const int areaBottom = area.y() + area.height();
    const QRect bands[] = {
        {area.x(), area.y(), area.width(), picture.y() - area.y()},
        {area.x(), picture.y(), picture.x() - area.x(), picture.height()},
        {area.x(), picture.y() + picture.height(), area.width(), areaBottom - picture.y() - picture.height()},
    };
    for (const QRect &band : bands) {
        const QRect part = band & exposed;
        if (!part.isEmpty())
            painter.fillRect(part, windowColor);
    }
}

void Background::paintPicture(
    QPainter &painter, const QRect &area, const QRect &exposed, const QColor &windowColor)
{
    const QRect picture = placement(area);
    const QRect target = picture & exposed;
    if (target.isEmpty())
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    const bool stretched
        = m_scaled.holds(picture.size(), ratio) || m_scaled.takePrepared(picture.size(), ratio);
    // Until the stretch to keep is made, each paint draws the photograph as it is decoded.
    if (!stretched && !m_failed && (m_stretch || m_scaled.isPrepared(picture.size(), ratio))
        && paintAsDecoded(painter, picture, target, windowColor))
        return;
    if (!stretched)
        load();
    if (m_failed || (!stretched && m_picture.isNull())) {
        painter.fillRect(target, windowColor);
        return;
    }

    const QPixmap &scaled = m_scaled.of(m_picture, picture.size(), ratio);
    // The stretch is all a paint needs: the decoded photograph goes before the
    // picture's part of the window is first drawn, which is the peak of the
    // memory a start uses. Another size decodes it again.
    m_picture = QImage();
    const QRectF source(QPointF(target.topLeft() - picture.topLeft()) * ratio, QSizeF(target.size()) * ratio);
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(QRectF(target), scaled, source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void Background::takeStartupWork(StartupHandover handover)
{
    if (!m_photo.valid())
        return;
    if (handover.photo.valid())
        m_photo = std::move(handover.photo);
    else
        m_stretch = std::move(handover.stretch);
}

bool Background::paintAsDecoded(
    QPainter &painter, const QRect &picture, const QRect &target, const QColor &windowColor)
{
    // Once; at one device pixel per pixel, where each stretched row is a row of the window.
    const auto keep = std::exchange(m_stretch, {});
    if (painter.device()->devicePixelRatioF() != 1.0)
        return false;
    try {
        const bool drawn = stretchPhotoInBands(picture.size(), [&](const BandStretch::Rows &rows) {
            painter.drawImage(QPoint(picture.x(), picture.y() + rows.first), *rows.image,
                QRect(0, 0, picture.width(), rows.count));
            // The rows below the exposed part need not be decoded.
            return picture.y() + rows.first + rows.count <= target.bottom();
        });
        if (!drawn)
            return false;
    } catch (const std::runtime_error &error) {
        painter.fillRect(target, windowColor);
        fail(QString::fromUtf8(error.what()));
        return true;
    }
    // The stretch every later paint copies, made beside the GUI thread.
    if (keep) {
        auto stretched = keep(picture.size());
        if (stretched.valid())
            m_scaled.prepare(std::move(stretched), picture.size(), 1.0);
    }
    return true;
}

QImage Background::decodePhoto()
{
    return decodeJpegFile(resources::kBackgroundPhoto.toString());
}

QImage Background::stretchedPhoto(QSize pixels)
{
    QImage out(pixels, QImage::Format_RGB32);
    int made = 0;
    const bool stretched = !out.isNull() && stretchPhotoInBands(pixels, [&](const BandStretch::Rows &rows) {
        for (int i = 0; i < rows.count; ++i)
            std::memcpy(
                out.scanLine(rows.first + i), rows.image->constScanLine(i), std::size_t(out.bytesPerLine()));
        made = rows.first + rows.count;
        return true;
    });
    if (!stretched || made < pixels.height())
        return StretchedPixmap::stretched(decodePhoto(), pixels);
    return out;
}

void Background::load()
{
    if (m_failed || !m_picture.isNull())
        return;
    m_stretch = {};
    try {
        m_picture = m_photo.valid() ? std::exchange(m_photo, {}).get() : decodePhoto();
    } catch (const std::runtime_error &error) {
        fail(QString::fromUtf8(error.what()));
    }
}

void Background::fail(const QString &message)
{
    // One report, and the window colour from then on: a picture that failed
    // once fails again, and an error box on every paint would never go away.
    m_failed = true;
    m_scaled.clear();
    common::reportErrorLater(this, message);
}

} // namespace ui
