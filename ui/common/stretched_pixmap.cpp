#include "ui/common/stretched_pixmap.h"

#include <QColorSpace>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Linux 5.14; older kernels refuse it and the pages fault in one by one.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace ui {

namespace {

// Which source index each of `to` indices takes, as the toolkit's own
// FastTransformation picks it: a one-line image of indices stretched by it.
// Empty when one index would not be taken from the source.
std::vector<int> nearestIndices(int from, int to)
{
    // Numbered from 1 in the colour bits: the alpha byte may come back set, and
    // a 0 is a pixel the toolkit left as it cleared it.
    constexpr quint32 kIndexBits = 0xffffff;
    if (from >= int(kIndexBits))
        return {};
    QImage line(from, 1, QImage::Format_RGB32);
    auto *indices = reinterpret_cast<quint32 *>(line.scanLine(0));
    for (int i = 0; i < from; ++i)
        indices[i] = quint32(i + 1);
    const QImage stretched = line.scaled(to, 1, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (stretched.width() != to || stretched.format() != QImage::Format_RGB32)
        return {};
    const auto *picked = reinterpret_cast<const quint32 *>(stretched.constScanLine(0));
    std::vector<int> result(std::size_t(to), 0);
    for (int i = 0; i < to; ++i) {
        const int index = int(picked[i] & kIndexBits) - 1;
        if (index < 0 || index >= from)
            return {};
        result[std::size_t(i)] = index;
    }
    return result;
}

// The image's pages mapped in one call rather than faulted in one at a time:
// for a new image the size of a window, that is most of the stretch's time.
void populate(QImage &image)
{
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto begin = (std::uintptr_t(image.bits()) + page - 1) & ~(page - 1);
    const auto end = (std::uintptr_t(image.bits()) + std::uintptr_t(image.sizeInBytes())) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
}

// QImage::scaled(pixels, IgnoreAspectRatio, FastTransformation) to the pixel,
// without clearing the new image before filling it.
QImage stretch(const QImage &picture, QSize pixels)
{
    if (picture.isNull() || pixels.isEmpty() || picture.format() != QImage::Format_RGB32)
        return picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const std::vector<int> columns = nearestIndices(picture.width(), pixels.width());
    const std::vector<int> rows = nearestIndices(picture.height(), pixels.height());
    if (columns.empty() || rows.empty())
        return picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage out(pixels, picture.format());
    if (out.isNull())
        return out;
    out.setColorSpace(picture.colorSpace());
    populate(out);
    const auto rowBytes = std::size_t(pixels.width()) * sizeof(quint32);
    for (int y = 0; y < pixels.height(); ++y) {
        auto *target = reinterpret_cast<quint32 *>(out.scanLine(y));
        if (y > 0 && rows[y] == rows[y - 1]) {
            std::memcpy(target, out.constScanLine(y - 1), rowBytes);
            continue;
        }
        const auto *source = reinterpret_cast<const quint32 *>(picture.constScanLine(rows[y]));
        for (int x = 0; x < pixels.width(); ++x)
            target[x] = source[columns[x]];
    }
    return out;
}

} // namespace

QImage StretchedPixmap::stretched(const QImage &picture, QSize pixels)
{
    return stretch(picture, pixels);
}

QSize StretchedPixmap::devicePixels(QSize size, qreal ratio)
{
    return (QSizeF(size) * ratio).toSize();
}

bool StretchedPixmap::holds(QSize size, qreal ratio) const
{
    return !m_pixmap.isNull() && m_pixmap.size() == devicePixels(size, ratio)
        && m_pixmap.devicePixelRatio() == ratio;
}

const QPixmap &StretchedPixmap::of(const QImage &picture, QSize size, qreal ratio)
{
    const QSize pixels = devicePixels(size, ratio);
    if (!holds(size, ratio)) {
        QImage image;
        if (isPrepared(size, ratio)) {
            try {
                image = m_prepared.get();
            } catch (...) {
                // The picture's own failure is met where it is loaded; here it is stretched again.
            }
        }
        m_prepared = {};
        if (image.size() != pixels)
            image = stretch(picture, pixels);
        m_pixmap = QPixmap::fromImage(std::move(image));
        m_pixmap.setDevicePixelRatio(ratio);
    }
    return m_pixmap;
}

void StretchedPixmap::clear()
{
    m_pixmap = QPixmap();
    m_prepared = {};
}

void StretchedPixmap::prepare(std::future<QImage> stretched, QSize size, qreal ratio)
{
    m_prepared = std::move(stretched);
    m_preparedPixels = devicePixels(size, ratio);
    m_preparedRatio = ratio;
}

bool StretchedPixmap::isPrepared(QSize size, qreal ratio) const
{
    return m_prepared.valid() && m_preparedPixels == devicePixels(size, ratio) && m_preparedRatio == ratio;
}

} // namespace ui
