#include "ui/main_window/xp_panel.h"

#include "ui/common/system_colors.h"

#include <QPainter>

namespace ui {

XPPanel::XPPanel(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void XPPanel::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), sysColor(SysColor::BtnFace, palette()));
}

} // namespace ui
