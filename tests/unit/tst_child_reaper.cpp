#include "lessons/launcher.h"
#include "lessons/start_tracker.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using lessons::ChildReaper;
using lessons::StartTracker;

// Without an application object of its own: each test makes and ends one.
class TestChildReaper final : public QObject {
    Q_OBJECT

private slots:
    void goesWithTheApplicationObject();
};

namespace {

pid_t startChildThatEnds()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    return pid;
}

} // namespace

void TestChildReaper::goesWithTheApplicationObject()
{
    int argc = 1;
    char name[] = "tst_child_reaper";
    char *argv[] = {name, nullptr};
    QPointer<ChildReaper> reaper;
    QPointer<StartTracker> tracker;
    {
        QCoreApplication application(argc, argv);
        reaper = &ChildReaper::instance();
        tracker = &StartTracker::instance();
        // A child still watched when the application object goes: its notifier
        // goes with the reaper, before the event dispatcher it is registered with.
        const pid_t pid = startChildThatEnds();
        QVERIFY(pid > 0);
        reaper->watch(pid);
    }
    QVERIFY(reaper.isNull());
    QVERIFY(tracker.isNull());

    // The next application object gets a reaper of its own that works.
    QCoreApplication application(argc, argv);
    QSignalSpy reaped(&ChildReaper::instance(), &ChildReaper::reaped);
    const pid_t pid = startChildThatEnds();
    QVERIFY(pid > 0);
    ChildReaper::instance().watch(pid);
    QVERIFY(reaped.wait(60000));
    QCOMPARE(reaped.first().at(0).value<pid_t>(), pid);
}

QTEST_APPLESS_MAIN(TestChildReaper)

#include "tst_child_reaper.moc"
