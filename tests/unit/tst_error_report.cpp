#include "common/error_report.h"
#include "tests/support/reported_errors.h"

#include <QTest>

class TestErrorReport final : public QObject {
    Q_OBJECT

private slots:
    void reportsGoToTheInnermostReporter();
};

void TestErrorReport::reportsGoToTheInnermostReporter()
{
    const support::ReportedErrors outer;
    {
        const support::ReportedErrors inner;
        common::reportError(QStringLiteral("inner"));
        QCOMPARE(inner.messages(), QStringList {QStringLiteral("inner")});
    }
    common::reportError(QStringLiteral("outer"));
    QCOMPARE(outer.messages(), QStringList {QStringLiteral("outer")});
}

QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_error_report.moc"
