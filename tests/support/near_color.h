#pragma once

#include <QColor>

#include <cstdlib>

namespace support {

// Each channel within the tolerance: for pixels that antialiasing or a
// palette's rounding may move by a step or two.
inline bool near(const QColor &actual, const QColor &expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace support
