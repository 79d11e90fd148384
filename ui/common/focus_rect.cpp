#include "ui/common/focus_rect.h"

#include <QPainter>

namespace ui {

void drawFocusRect(QPainter &painter, const QRect &rect, const QColor &color)
{
    if (rect.isEmpty())
        return;
    // One 1 x 1 rectangle per pixel: a point's pen straddles pixel edges, and
    // at a device pixel ratio of 2 it lands half a pixel up and left.
    auto dot = [&](int x, int y) {
        if ((x + y) % 2 == 0)
            painter.fillRect(QRect(x, y, 1, 1), color);
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        dot(x, rect.top());
        if (rect.bottom() != rect.top())
            dot(x, rect.bottom());
    }
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        dot(rect.left(), y);
        if (rect.right() != rect.left())
            dot(rect.right(), y);
    }
}

} // namespace ui
