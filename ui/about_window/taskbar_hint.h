#pragma once

class QWindow;

namespace ui {

// Asks the window manager to give `window` no task-bar entry of its own.
// Call while the window exists natively but is not yet mapped (from a widget's
// showEvent). Does nothing where the platform has no such hint (only X11 has).
void keepOffTaskbar(QWindow *window);

} // namespace ui
