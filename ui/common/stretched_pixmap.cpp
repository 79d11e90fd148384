#include "ui/common/stretched_pixmap.h"

#include <QColorSpace>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// Target row from a source row through the index tables, the same in a whole stretch and a band.
void stretchRow(quint32 *target, const quint32 *source, const std::vector<int> &columns)
{
    for (std::size_t x = 0; x < columns.size(); ++x)
        target[x] = source[columns[x]];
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
        stretchRow(target, reinterpret_cast<const quint32 *>(picture.constScanLine(rows[y])), columns);
    }
    return out;
}

} // namespace

BandStretch::BandStretch(QSize from, QSize pixels)
    : m_pixels(pixels)
    , m_fromWidth(from.width())
{
    if (from.isEmpty() || pixels.isEmpty())
        return;
    m_columns = nearestIndices(from.width(), pixels.width());
    std::vector<int> rows = nearestIndices(from.height(), pixels.height());
    if (m_columns.empty() || !std::is_sorted(rows.begin(), rows.end()))
        return;
    m_rows = std::move(rows);
}

BandStretch::Rows BandStretch::stretch(const QImage &band, int first, int count)
{
    if (isNull() || band.format() != QImage::Format_RGB32 || band.width() != m_fromWidth || count <= 0)
        return {};
    const int height = m_pixels.height();
    const int start = m_next;
    int end = start;
    while (end < height && m_rows[std::size_t(end)] < first + count)
        ++end;
    if (end == start)
        return {};
    if (m_out.height() < end - start) {
        // A row or two to spare: bands of one height give a row more or less,
        // and the image is then made once.
        m_out = QImage(m_pixels.width(), std::max(end - start, m_out.height()) + 2, QImage::Format_RGB32);
        if (m_out.isNull())
            return {};
    }
    const auto rowBytes = std::size_t(m_pixels.width()) * sizeof(quint32);
    for (int y = start; y < end; ++y) {
        auto *target = reinterpret_cast<quint32 *>(m_out.scanLine(y - start));
        const int source = m_rows[std::size_t(y)];
        if (y > start && source == m_rows[std::size_t(y - 1)]) {
            std::memcpy(target, m_out.constScanLine(y - start - 1), rowBytes);
            continue;
        }
        stretchRow(target, reinterpret_cast<const quint32 *>(band.constScanLine(source - first)), m_columns);
    }
    m_next = end;
    return {&m_out, start, end - start};
}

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

bool StretchedPixmap::takePrepared(QSize size, qreal ratio)
{
    if (!isPrepared(size, ratio) || m_prepared.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    QImage image;
    try {
        image = m_prepared.get();
    } catch (...) {
        // The picture's own failure is met where it is loaded.
    }
    m_prepared = {};
    if (image.size() != devicePixels(size, ratio))
        return false;
    m_pixmap = QPixmap::fromImage(std::move(image));
    m_pixmap.setDevicePixelRatio(ratio);
    return true;
}

bool StretchedPixmap::isPrepared(QSize size, qreal ratio) const
{
    return m_prepared.valid() && m_preparedPixels == devicePixels(size, ratio) && m_preparedRatio == ratio;
}

} // namespace ui
