#include "lessons/error_report.h"

namespace lessons {

namespace {
ErrorReporter &reporterSlot()
{
    static ErrorReporter reporter;
    return reporter;
}
} // namespace

void setErrorReporter(ErrorReporter reporter)
{
    reporterSlot() = std::move(reporter);
}

void reportError(const QString &message)
{
    if (const ErrorReporter &reporter = reporterSlot())
        reporter(message);
}

} // namespace lessons
