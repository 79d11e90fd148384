#include "lessons/error_report.h"

#include <utility>

namespace lessons {

namespace {
ErrorReporter &reporterSlot()
{
    static ErrorReporter reporter;
    return reporter;
}
} // namespace

ErrorReporter setErrorReporter(ErrorReporter reporter)
{
    return std::exchange(reporterSlot(), std::move(reporter));
}

void reportError(const QString &message)
{
    if (const ErrorReporter &reporter = reporterSlot())
        reporter(message);
}

} // namespace lessons
