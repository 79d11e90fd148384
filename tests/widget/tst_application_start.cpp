/*
 * Runs the application up to its first frame and checks that the start-up work given to it has
 * been taken, so that a second handover() has no stretch left to give.
 */
#include "app/application.h"
#include "app/startup_work.h"

#include <QTest>

class TestApplicationStart final : public QObject {
    Q_OBJECT

public:
    TestApplicationStart(app::Application &application, app::StartupWork &work)
        : m_application(application)
        , m_work(work)
    {
    }

private slots:
    void handsTheStartupWorkToTheMainWindow();

private:
    app::Application &m_application;
    app::StartupWork &m_work;
};

void TestApplicationStart::handsTheStartupWorkToTheMainWindow()
{
    QCOMPARE(m_application.run(), 0);
    // Taken once, by the main window.
    QVERIFY(!m_work.handover().stretch);
}

int main(int argc, char *argv[])
{
    // run() returns once the first frame is painted.
    qputenv("VIDEOLECTURES_BENCH_QUIT_AFTER_FIRST_FRAME", "1");
    // Declared before the application, which is given its address, so that it is destroyed after
    // it.
    app::StartupWork work;
    app::Application application(argc, argv, &work);
    TestApplicationStart test(application, work);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application_start.moc"
