/*
 * Checks that common::WorkThread runs queued callables in turn on a thread of its own and hands
 * back results, or a thrown exception, through futures. The tests read what the jobs wrote after
 * get(), join() or the destructor, so they need no lock. Further cases cover jobs still queued at
 * closing, jobs offered afterwards, and the CPU mask the thread runs with.
 */
#include "common/work_thread.h"

#include <QTest>

#include <sched.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

class TestWorkThread final : public QObject {
    Q_OBJECT

private slots:
    void runsJobsInTurnElsewhere();
    void carriesAJobsError();
    void finishesItsJobsAfterClosing_data();
    void finishesItsJobsAfterClosing();
    void keepsOffItsCreatorsCpu();
};

void TestWorkThread::runsJobsInTurnElsewhere()
{
    std::vector<int> order;
    std::thread::id ranOn;
    common::WorkThread thread;
    auto first = thread.run([&] {
        ranOn = std::this_thread::get_id();
        // Long enough that a second thread would overtake it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        order.push_back(1);
    });
    auto second = thread.run([&] {
        order.push_back(2);
        return 42;
    });
    // Both futures are waited for before order and ranOn are read, as the jobs write them without
    // a lock.
    QCOMPARE(second.get(), 42);
    first.get();
    QCOMPARE(order, (std::vector<int> {1, 2}));
    QVERIFY(ranOn != std::this_thread::get_id());
}

void TestWorkThread::carriesAJobsError()
{
    common::WorkThread thread;
    // get() rethrows the exception in the caller; the job queued behind it must still run, so a
    // throw may not end the thread.
    auto failed = thread.run([]() -> int { throw std::runtime_error("no photograph"); });
    auto after = thread.run([] { return 7; });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, failed.get());
    QCOMPARE(after.get(), 7);
}

void TestWorkThread::finishesItsJobsAfterClosing_data()
{
    QTest::addColumn<bool>("join");
    QTest::newRow("closed, then destroyed") << false;
    QTest::newRow("joined, then destroyed") << true;
}

void TestWorkThread::finishesItsJobsAfterClosing()
{
    QFETCH(bool, join);
    // Declared outside the block so that it outlives the thread, whose destructor may still be
    // running jobs that write to it.
    std::vector<int> done;
    {
        common::WorkThread thread;
        for (int i = 0; i < 3; ++i) {
            thread.run([&done, i] {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                done.push_back(i);
            });
        }
        if (join) {
            thread.join();
            QCOMPARE(done, (std::vector<int> {0, 1, 2}));
        } else {
            thread.close();
        }
        QVERIFY(!thread.run([] { return 1; }).valid());
    }
    QCOMPARE(done, (std::vector<int> {0, 1, 2}));
}

void TestWorkThread::keepsOffItsCreatorsCpu()
{
    cpu_set_t allowed;
    QCOMPARE(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2)
        QSKIP("one CPU: the thread shares it");
    // Which CPU the creator was on is the scheduler's to say; that it was one of
    // the allowed ones, and only that one, is left out is what can be seen.
    common::WorkThread thread;
    const cpu_set_t mask = thread
                               .run([] {
                                   cpu_set_t own;
                                   // If the query failed, this zeroed mask would count 0 CPUs and
                                   // fail the last check, which expects at least one.
                                   CPU_ZERO(&own);
                                   sched_getaffinity(0, sizeof own, &own);
                                   return own;
                               })
                               .get();
    cpu_set_t outside;
    CPU_AND(&outside, &mask, &allowed);
    // Equality means no CPU from outside the creator's set was added; with 4 allowed, the count
    // below must be 3.
    QVERIFY(CPU_EQUAL(&outside, &mask));
    QCOMPARE(CPU_COUNT(&mask), CPU_COUNT(&allowed) - 1);
}

QTEST_GUILESS_MAIN(TestWorkThread)
#include "tst_work_thread.moc"
