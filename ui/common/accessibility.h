#pragma once

namespace ui {

// Describes our own widgets to assistive tools: the page control as a list of
// page tabs, the clock and the raised labels as the text they show, the About
// window as a window. Buttons need nothing: Qt describes them from
// QAbstractButton already.
void installAccessibility();

} // namespace ui
