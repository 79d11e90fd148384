#include "ui/main_window/clock.h"

#include "ui/common/system_colors.h"

#include <QPainter>

namespace ui {

Clock::Clock(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Clock::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), sysColor(SysColor::BtnFace, palette()));
}

} // namespace ui
