#pragma once

class QColor;
class QPainter;
class QRect;

namespace ui {

// The classic dotted focus rectangle: every other pixel along the border of
// rect, in step with the pixel grid as the desktop draws it.
void drawFocusRect(QPainter &painter, const QRect &rect, const QColor &color);

} // namespace ui
