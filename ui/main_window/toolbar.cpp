#include "ui/main_window/toolbar.h"

#include "ui/common/system_colors.h"

#include <QPainter>

namespace ui {

Toolbar::Toolbar(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Toolbar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), sysColor(SysColor::BtnFace, palette()));
}

} // namespace ui
