#include "ui/main_window/background.h"

#include <QPainter>

namespace ui {

Background::Background(QObject *parent)
    : QObject(parent)
{
}

void Background::paint(QPainter &painter, const QRect &, const QRect &exposed, const QColor &windowColor)
{
    painter.fillRect(exposed, windowColor);
}

} // namespace ui
