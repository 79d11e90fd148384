#pragma once

class QWidget;

namespace ui {

// Makes a top-level window's backing store, at the size of its screen's
// available area, and maps its pages on another thread while the window is
// still being built. Writing a page of new memory for the first time is part of
// the first paint's cost, on some machines several microseconds a page, and
// the window's pixels are most of the pages that paint writes. The toolkit
// keeps that memory for any later size up to it and down to half of it, so a
// maximised window paints into pages already mapped.
//
// Only on X11, where that reuse holds; elsewhere it does nothing. The window's
// first paint, resize or destruction waits until the pages are mapped.
void prepareWindowMemory(QWidget *window);

} // namespace ui
