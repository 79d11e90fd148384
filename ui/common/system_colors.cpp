#include "ui/common/system_colors.h"

#include <QGuiApplication>

namespace ui {

QColor sysColor(SysColor color, const QPalette &palette)
{
    switch (color) {
    case SysColor::BtnFace:
    case SysColor::MenuBar:
        return palette.color(QPalette::Button);
    case SysColor::Window:
        return palette.color(QPalette::Base);
    case SysColor::BtnHighlight:
        return palette.color(QPalette::Light);
    case SysColor::BtnShadow:
        return palette.color(QPalette::Dark);
    case SysColor::BtnText:
        return palette.color(QPalette::ButtonText);
    case SysColor::MenuText:
        return palette.color(QPalette::WindowText);
    }
    return {};
}

QColor sysColor(SysColor color)
{
    return sysColor(color, QGuiApplication::palette());
}

} // namespace ui
