#pragma once

namespace ui {

// Describes the About window to assistive tools: the raised labels as the text
// they show, the window itself as a window.
void installAboutWindowAccessibility();

} // namespace ui
