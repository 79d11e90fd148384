#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <numeric>

namespace support {

// Whether the moments (ms) something happened at are those of a timer with the
// given period, as far as a loaded machine lets that be told: a delay only
// lengthens the time they span, and a timer catches up after a late tick (the
// shortest interval is never above the average unless ticks are late by whole
// periods), so the average interval bounds a faster timer and the shortest one
// a slower.
// Empty when they are; else what is wrong.
inline QString periodMismatch(const QList<qint64> &moments, qint64 periodMs)
{
    if (moments.size() < 3)
        return QStringLiteral("too few moments");
    QList<qint64> intervals(moments.size());
    std::adjacent_difference(moments.cbegin(), moments.cend(), intervals.begin());
    intervals.removeFirst();
    const qint64 average = (moments.last() - moments.first()) / intervals.size();
    const qint64 shortest = *std::min_element(intervals.cbegin(), intervals.cend());
    if (average < periodMs * 4 / 5)
        return QStringLiteral("average interval %1 ms, shorter than %2 ms").arg(average).arg(periodMs);
    if (shortest > periodMs * 5 / 4)
        return QStringLiteral("shortest interval %1 ms, longer than %2 ms").arg(shortest).arg(periodMs);
    return {};
}

} // namespace support
