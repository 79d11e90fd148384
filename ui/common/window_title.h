#pragma once

#include <QString>

class QWidget;

namespace ui {

// Sets a top-level window's title so that other programs read exactly this
// text, an empty one included (Qt alone would put the application name there).
void setExactWindowTitle(QWidget *window, const QString &title);

// Writes the empty title again on the native window, if the window's title is
// empty; for a native window created after the title was set.
void restoreEmptyWindowTitle(QWidget *window);

} // namespace ui
