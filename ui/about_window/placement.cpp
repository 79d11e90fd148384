#include "ui/about_window/placement.h"

#include <algorithm>
#include <limits>

namespace ui::placement {

namespace {

qint64 area(QRect r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

qint64 squaredDistance(QPoint a, QPoint b)
{
    const qint64 dx = a.x() - b.x();
    const qint64 dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

} // namespace

QPoint firstShowPosition(QRect virtualDesktop, QPoint primaryOrigin, QSize outer)
{
    const int left = std::max(0, (virtualDesktop.width() - outer.width()) / 2);
    const int top = std::max(0, (virtualDesktop.height() - outer.height()) / 2);
    return primaryOrigin + QPoint(left, top);
}

qsizetype monitorOf(QRect window, const QList<QRect> &monitors)
{
    qsizetype best = -1;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        if (const qint64 a = area(monitors[i] & window); a > bestArea) {
            best = i;
            bestArea = a;
        }
    }
    if (best >= 0)
        return best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        if (const qint64 d = squaredDistance(monitors[i].center(), window.center()); d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

QPoint carryToMonitor(QRect window, QRect from, QRect to)
{
    QPoint p = to.topLeft() + (window.topLeft() - from.topLeft());
    // Right and bottom first, so that a window larger than the monitor keeps its top-left inside.
    p.setX(std::max(to.left(), std::min(p.x(), to.left() + to.width() - window.width())));
    p.setY(std::max(to.top(), std::min(p.y(), to.top() + to.height() - window.height())));
    return p;
}

} // namespace ui::placement
