#pragma once

namespace ui {

// Describes the main window's own widgets to assistive tools: the page control
// as a list of page tabs, the clock as the time it shows. Buttons need nothing:
// Qt describes them from QAbstractButton already.
void installMainWindowAccessibility();

} // namespace ui
