#pragma once

#include <QColor>
#include <QPalette>

namespace ui {

// The desktop's named colours, taken from the palette in this one place.
enum class SysColor { BtnFace, Window, BtnHighlight, BtnShadow, BtnText, MenuText, MenuBar };

QColor sysColor(SysColor color, const QPalette &palette);
QColor sysColor(SysColor color); // the application palette

} // namespace ui
