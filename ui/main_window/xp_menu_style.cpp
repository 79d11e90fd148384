#include "ui/main_window/xp_menu_style.h"

#include <QMenuBar>

namespace ui {

void installXPMenu(QMenuBar *)
{
}

} // namespace ui
