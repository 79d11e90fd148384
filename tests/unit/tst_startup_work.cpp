#include "app/startup_work.h"
#include "ui/common/stretched_pixmap.h"
#include "ui/main_window/background.h"

#include <QImage>
#include <QSize>
#include <QTest>

#include <future>

class TestStartupWork final : public QObject {
    Q_OBJECT

private slots:
    void handsOverThePhotoAndItsStretchOnce();
};

void TestStartupWork::handsOverThePhotoAndItsStretchOnce()
{
    app::StartupWork work;
    work.waitForFonts();
    QVERIFY(!work.handover().photo.valid());
    work.applicationMade();

    ui::StartupHandover handover = work.handover();
    QVERIFY(handover.photo.valid());
    const QImage decoded = handover.photo.get();
    QCOMPARE(decoded.format(), QImage::Format_RGB32);
    QCOMPARE(decoded, ui::Background::decodePhoto());
    QVERIFY(!work.handover().photo.valid());

    QVERIFY(handover.stretch);
    const QSize pixels(1440, 787);
    std::future<QImage> stretched = handover.stretch(pixels);
    QVERIFY(stretched.valid());
    QCOMPARE(stretched.get(), ui::StretchedPixmap::stretched(decoded, pixels));

    // Closed after the first frame: a later stretch is the window's own.
    work.firstFrameShown();
    QVERIFY(!handover.stretch(pixels).valid());
}

QTEST_MAIN(TestStartupWork)
#include "tst_startup_work.moc"
