#include "ui/about_window/raised_label.h"

#include "ui/about_window/about_white.h"
#include "ui/common/system_colors.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

constexpr QPoint kShadowOffset(1, 1);
constexpr QPoint kHighlightOffset(-1, -1);

} // namespace

RaisedLabel::RaisedLabel(const QString &caption, const QFont &font, const QColor &fontColor, QWidget *parent)
    : QWidget(parent)
    , m_caption(caption)
    , m_lines(captionLines(caption))
    , m_fontColor(fontColor)
{
    setFont(font);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(textExtent(caption, fontMetrics()));
}

QStringList RaisedLabel::captionLines(const QString &caption)
{
    return caption.split(u'\r');
}

QSize RaisedLabel::textExtent(const QString &caption, const QFontMetrics &metrics)
{
    const QStringList lines = captionLines(caption);
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() * int(lines.size())};
}

QRect RaisedLabel::lineRect(const QString &line, int index, int boxWidth, const QFontMetrics &metrics)
{
    const int width = metrics.horizontalAdvance(line);
    return {(boxWidth - width) / 2, index * metrics.height(), width, metrics.height()};
}

void RaisedLabel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), kAboutWhite);
    // Shadow and highlight follow the desktop palette; the text colour is the label's own.
    drawCaption(painter, kShadowOffset, sysColor(SysColor::BtnShadow, palette()));
    drawCaption(painter, kHighlightOffset, sysColor(SysColor::BtnHighlight, palette()));
    drawCaption(painter, {}, m_fontColor);
}

void RaisedLabel::drawCaption(QPainter &painter, QPoint offset, const QColor &color) const
{
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(color);
    for (int i = 0; i < m_lines.size(); ++i) {
        const QRect box = lineRect(m_lines[i], i, width(), metrics).translated(offset);
        painter.drawText(box.left(), box.top() + metrics.ascent(), m_lines[i]);
    }
}

} // namespace ui
