#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where the About window goes when it is shown.
namespace ui::placement {

// Top-left of a window of outer size `outer` centred on the virtual desktop,
// halves truncated and negatives clamped to 0, counted from the primary
// monitor's top-left corner `primaryOrigin`.
QPoint firstShowPosition(QRect virtualDesktop, QPoint primaryOrigin, QSize outer);

// The monitor a window belongs to: the one it overlaps most, else the nearest;
// -1 without monitors.
qsizetype monitorOf(QRect window, const QList<QRect> &monitors);

// Top-left of `window` carried from monitor `from` to monitor `to` with the same
// offset from the monitor's top-left corner, pulled back inside `to` as far as it fits.
QPoint carryToMonitor(QRect window, QRect from, QRect to);

} // namespace ui::placement
