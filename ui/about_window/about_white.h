#pragma once

#include <QColor>

namespace ui {

// Fixed look, not the desktop palette's: the About window's white, which its
// labels' boxes and an undecodable photograph show as well.
inline constexpr QColor kAboutWhite(255, 255, 255);

} // namespace ui
