#include "ui/common/caption_text.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ui {

namespace {

// FreeType's synthetic bold: every stroke a 24th of the em wider.
constexpr qreal kEmboldenPerEm = 1.0 / 24;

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
    // and Type 1 ones not at all, and here both are drawn alike.
    const QFontInfo matched(requested);
    QFont face = requested;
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
