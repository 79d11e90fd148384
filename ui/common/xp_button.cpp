#include "ui/common/xp_button.h"

#include <QPainter>

namespace ui {

XPButton::XPButton(const QString &caption, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
}

void XPButton::setFontColor(const QColor &color)
{
    if (color == m_fontColor)
        return;
    m_fontColor = color;
    update();
}

void XPButton::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    update();
}

void XPButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_backgroundColor);
    p.setPen(QColor(0, 60, 115));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(m_fontColor);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace ui
