#pragma once

class QMenuBar;

namespace ui {

// Gives the menu bar and its drop-downs the flat XP look, without accelerators.
void installXPMenu(QMenuBar *menuBar);

} // namespace ui
