#include "common/error_report.h"

#include <QObject>

#include <utility>

namespace common {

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

void reportErrorLater(QObject *context, const QString &message)
{
    QMetaObject::invokeMethod(context, [message] { reportError(message); }, Qt::QueuedConnection);
}

} // namespace common
