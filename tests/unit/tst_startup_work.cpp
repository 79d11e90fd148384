#include "app/startup_work.h"
#include "ui/main_window/background.h"

#include <QTest>

class TestStartupWork final : public QObject {
    Q_OBJECT

private slots:
    void handsOverTheDecodedPhotoOnce();
};

void TestStartupWork::handsOverTheDecodedPhotoOnce()
{
    app::StartupWork work;
    work.waitForFonts();
    work.applicationMade();

    std::shared_future<QImage> photo = work.takePhoto();
    QVERIFY(photo.valid());
    const QImage decoded = photo.get();
    QCOMPARE(decoded.format(), QImage::Format_RGB32);
    QCOMPARE(decoded, ui::Background::decodePhoto());
    QVERIFY(!work.takePhoto().valid());
}

QTEST_MAIN(TestStartupWork)
#include "tst_startup_work.moc"
