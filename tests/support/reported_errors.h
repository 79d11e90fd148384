#pragma once

#include "common/error_report.h"

#include <QStringList>

#include <utility>

namespace support {

// Collects what would reach the error box while it lives, and puts the
// reporter it replaced back at its end: a failed check returns early, and a
// reporter must not outlive the test that it reports to.
class ReportedErrors {
public:
    ReportedErrors()
        : m_previous(common::setErrorReporter([this](const QString &message) { m_messages.append(message); }))
    {
    }
    ~ReportedErrors() { common::setErrorReporter(std::move(m_previous)); }
    ReportedErrors(const ReportedErrors &) = delete;
    ReportedErrors &operator=(const ReportedErrors &) = delete;

    const QStringList &messages() const { return m_messages; }

private:
    QStringList m_messages;
    common::ErrorReporter m_previous;
};

} // namespace support
