#include "app/startup_work.h"
#include "ui/common/stretched_pixmap.h"
#include "ui/main_window/background.h"

#include <QImage>
#include <QSize>
#include <QTest>

#include <chrono>
#include <future>

class TestStartupWork final : public QObject {
    Q_OBJECT

private slots:
    void holdsTheStretchUntilTheFirstFrame();
};

void TestStartupWork::holdsTheStretchUntilTheFirstFrame()
{
    app::StartupWork work;
    work.waitForFonts();
    work.applicationMade();
    ui::StartupHandover handover = work.handover();
    QVERIFY(!handover.photo.valid());
    QVERIFY(handover.stretch);
    QVERIFY(!work.handover().stretch);

    const QSize pixels(1440, 787);
    std::future<QImage> stretched = handover.stretch(pixels);
    QVERIFY(stretched.valid());
    // Nothing of it before the first frame, whose own work it would slow: not
    // even once every job given to the thread is done.
    work.join();
    QCOMPARE(stretched.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // The thread is gone, so the job is done here.
    work.firstFrameShown();
    QCOMPARE(stretched.get(), ui::StretchedPixmap::stretched(ui::Background::decodePhoto(), pixels));

    // Closed after the first frame: a later stretch is the window's own.
    QVERIFY(!handover.stretch(pixels).valid());
}

QTEST_MAIN(TestStartupWork)
#include "tst_startup_work.moc"
