#include "ui/common/caption_text.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>

namespace ui {

namespace {

// FreeType's synthetic bold: every stroke a 24th of the em wider.
constexpr qreal kEmboldenPerEm = 1.0 / 24;

// Whether the toolkit emboldens the face of `font` itself: it does so only for
// faces with an OS/2 table, which Type 1 faces lack.
bool toolkitEmboldens(const QFont &font)
{
    return !QRawFont::fromFont(font).fontTable("OS/2").isEmpty();
}

} // namespace

bool needsEmboldening(const QFont &font)
{
    return font.bold() && QFontInfo(font).weight() < QFont::Bold;
}

int captionInkOutset(const QFont &font)
{
    if (!needsEmboldening(font))
        return 0;
    // Half the pen lies outside the outline.
    return int(std::ceil(QFontInfo(font).pixelSize() * kEmboldenPerEm / 2));
}

void drawCaption(QPainter &painter, const QRectF &rect, int flags, const QString &text)
{
    const QFont requested = painter.font();
    if (!needsEmboldening(requested)) {
        painter.drawText(rect, flags, text);
        return;
    }
    // The face at its own weight: the toolkit emboldens OpenType faces itself
    // and Type 1 ones not at all, and here both are drawn alike. A Type 1 face
    // asked for bold already is the face at its own weight; asked for anew, it
    // would be loaded a second time.
    const QFontInfo matched(requested);
    QFont face = requested;
    if (toolkitEmboldens(requested))
        face.setWeight(QFont::Weight(matched.weight()));

    painter.save();
    painter.setFont(face);
    const QRectF line = painter.boundingRect(rect, flags, text);
    QPainterPath outline;
    outline.addText(line.left(), line.top() + QFontMetricsF(face, painter.device()).ascent(), face, text);
    const QBrush ink = painter.pen().brush();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(ink, matched.pixelSize() * kEmboldenPerEm, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(ink);
    painter.drawPath(outline);
    painter.restore();
}

} // namespace ui
