/*
 * Checks where the photograph and its bands land in a window, and the ways the picture can arrive:
 * decoded at the first paint, handed over as a future, or stretched ahead. The tests paint a
 * Background through a Canvas, or straight onto an image, and compare pixels. Work from
 * takeStartupWork() is given before the first paint, which is the one that uses it. Several tests
 * take a fresh Background without such work as the reference for how a size should look.
 */
#include "common/work_thread.h"
#include "resources/resource_paths.h"
#include "tests/support/reported_errors.h"
#include "ui/common/jpeg_decoder.h"
#include "ui/common/stretched_pixmap.h"
#include "ui/main_window/background.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <future>
#include <thread>

namespace {

// Far from anything in the photograph, so a band is told from the picture.
const QColor kWindowColor(255, 0, 255);
// Fills an image before painting, so that a pixel still in this colour is one the painting did not
// reach.
const QColor kUntouched(1, 2, 3);

// Bands and picture are separate calls that must get the same area and exposed rectangle, or they
// would not meet at the picture's edge.
void paintAll(ui::Background &background, QPainter &painter, const QRect &area, const QRect &exposed)
{
    background.paintBands(painter, area, exposed, kWindowColor);
    background.paintPicture(painter, area, exposed, kWindowColor);
}

class Canvas final : public QWidget {
public:
    // Borrows the background, which must outlive the canvas; the tests declare it first.
    explicit Canvas(ui::Background *background)
        : m_background(background)
    {
        // Tells Qt not to fill the background before paintEvent, since the bands and the picture
        // between them are to cover the whole widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        paintAll(*m_background, painter, rect(), event->rect());
    }

private:
    ui::Background *m_background;
};

// Gives a null image if the resource cannot be opened, which the caller has to check before
// reading pixels.
QImage decodedPhoto()
{
    QFile file(resources::kBackgroundPhoto.toString());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ui::decodeJpeg(file.readAll());
}

} // namespace

// Lets the future travel through addColumn and QFETCH, which store values as QVariant. A
// shared_future is used because the test data must be copyable.
Q_DECLARE_METATYPE(std::shared_future<QImage>)

class TestBackground final : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void paintsBandsAndPicture_data();
    void paintsBandsAndPicture();
    void paintsOnlyTheExposedPart_data();
    void paintsOnlyTheExposedPart();
    void reportsAFailedPhotoOnce_data();
    void reportsAFailedPhotoOnce();
    void paintsAHandedOverPhoto();
    void drawsTheFirstPaintAsDecoded_data();
    void drawsTheFirstPaintAsDecoded();
    void keepsOnlyTheStretch();
    void stretchesAgainForEachSize();
};

// The picture keeps 4:3 and is as large as the area allows. Spare width goes wholly to the left:
// 960 x 600 fits 800 x 600, so 160 px remain there. Spare height is halved, rounding down: 900 x
// 700 fits 900 x 675, and 25 div 2 puts the top at 12. A height ending in a half goes to the even
// number, hence 772.5 to 772 but 775.5 to 776.
void TestBackground::placement_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("picture");
    QTest::newRow("960 x 600, band at the left") << QRect(0, 0, 960, 600) << QRect(160, 0, 800, 600);
    QTest::newRow("800 x 800, bands above and below") << QRect(0, 0, 800, 800) << QRect(0, 100, 800, 600);
    QTest::newRow("1024 x 768, unscaled") << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768);
    QTest::newRow("900 x 700, half a pixel dropped") << QRect(0, 0, 900, 700) << QRect(0, 12, 900, 675);
    QTest::newRow("601 x 450, 1 px band") << QRect(0, 0, 601, 450) << QRect(1, 0, 600, 450);
    QTest::newRow("1030 x 800, 772.5 to even") << QRect(0, 0, 1030, 800) << QRect(0, 14, 1030, 772);
    QTest::newRow("1034 x 800, 775.5 to even") << QRect(0, 0, 1034, 800) << QRect(0, 12, 1034, 776);
    // The area's origin is added after the fit: 30 + 160 = 190 across, and -40 stays, as there is
    // no spare height.
    QTest::newRow("offset origin") << QRect(30, -40, 960, 600) << QRect(190, -40, 800, 600);
    QTest::newRow("offset origin, tall") << QRect(-5, 7, 100, 1000) << QRect(-5, 469, 100, 75);
    // An empty area must give an empty picture at the area's own origin.
    QTest::newRow("empty") << QRect(10, 20, 0, 0) << QRect(10, 20, 0, 0);
}

void TestBackground::placement()
{
    QFETCH(QRect, area);
    QFETCH(QRect, picture);
    QCOMPARE(ui::Background::placement(area), picture);
}

void TestBackground::paintsBandsAndPicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("band at the left") << QSize(960, 600);
    QTest::newRow("bands above and below") << QSize(800, 800);
    QTest::newRow("unscaled") << QSize(1024, 768);
    QTest::newRow("1 px band") << QSize(601, 450);
}

void TestBackground::paintsBandsAndPicture()
{
    QFETCH(QSize, size);
    const QImage photo = decodedPhoto();
    QVERIFY(!photo.isNull());

    ui::Background background;
    Canvas canvas(&background);
    canvas.resize(size);
    const QImage shot = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // An image's size counts device pixels, so this also makes sure of a ratio of 1, on which the
    // logical coordinates below depend.
    QCOMPARE(shot.size(), size);

    const QRect p = ui::Background::placement(canvas.rect());
    // Any stretch without smoothing takes the picture's corners to the rectangle's corners.
    QCOMPARE(shot.pixel(p.topLeft()), photo.pixel(0, 0));
    // QRect's right() and bottom() name the last pixel inside, so they pair with width - 1 and
    // height - 1 of the photograph.
    QCOMPARE(shot.pixel(p.topRight()), photo.pixel(photo.width() - 1, 0));
    QCOMPARE(shot.pixel(p.bottomLeft()), photo.pixel(0, photo.height() - 1));
    QCOMPARE(shot.pixel(p.bottomRight()), photo.pixel(photo.width() - 1, photo.height() - 1));

    const QColor window = kWindowColor;
    QList<QPoint> bandPixels;
    // Takes pixels only from bands that exist, among them those touching the picture, where an
    // edge off by one would show. With 601 x 450 the left band is column 0 alone, so p.left() - 1
    // is also its outer edge.
    if (p.left() > 0)
        bandPixels << QPoint(0, p.top()) << QPoint(p.left() - 1, p.center().y())
                   << QPoint(p.left() - 1, p.bottom());
    if (p.top() > 0)
        bandPixels << QPoint(0, 0) << QPoint(size.width() - 1, p.top() - 1)
                   << QPoint(p.center().x(), p.top() - 1);
    if (p.bottom() < size.height() - 1)
        bandPixels << QPoint(0, size.height() - 1) << QPoint(size.width() - 1, p.bottom() + 1);
    for (const QPoint &pixel : std::as_const(bandPixels))
        QCOMPARE(shot.pixelColor(pixel), window);
    for (const QPoint &pixel : {p.topLeft(), p.center(), p.bottomRight()})
        QVERIFY(shot.pixelColor(pixel) != window);
}

void TestBackground::paintsOnlyTheExposedPart_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
}

void TestBackground::paintsOnlyTheExposedPart()
{
    QFETCH(qreal, ratio);
    // 960 x 600: the picture starts at x = 160; the exposed strip straddles that edge.
    QImage canvas((QSizeF(960, 600) * ratio).toSize(), QImage::Format_RGB32);
    // From here the painter works in logical coordinates, so the same rectangles serve both
    // ratios.
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(kUntouched);
    // Covers x 150 to 169 and y 100 to 109: ten columns of band, then ten of picture.
    const QRect exposed(150, 100, 20, 10);
    ui::Background background;
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&canvas);
        paintAll(background, painter, QRect(0, 0, 960, 600), exposed);
    }
    // Maps a logical point to the first device pixel of its square: at 2x, (160, 100) is read at
    // (320, 200).
    const auto at = [&](int x, int y) { return canvas.pixelColor((QPointF(x, y) * ratio).toPoint()); };
    QCOMPARE(at(150, 100), kWindowColor);
    QCOMPARE(at(159, 109), kWindowColor);
    QVERIFY(at(160, 100) != kWindowColor && at(160, 100) != kUntouched);
    QVERIFY(at(169, 109) != kWindowColor && at(169, 109) != kUntouched);
    // Looks at the edge in device pixels, which at() steps over at 2x: column 319 must still be
    // band and 320 already picture.
    QCOMPARE(canvas.pixelColor(int(160 * ratio) - 1, int(105 * ratio)), kWindowColor);
    QVERIFY(canvas.pixelColor(int(160 * ratio), int(105 * ratio)) != kWindowColor);
    // One pixel beyond each side of the exposed strip, then two far corners, to catch painting
    // that ignores the exposed rectangle.
    for (const QPoint &outside : {QPoint(149, 100), QPoint(170, 100), QPoint(160, 99), QPoint(160, 110),
             QPoint(0, 0), QPoint(959, 599)})
        QCOMPARE(at(outside.x(), outside.y()), kUntouched);
}

void TestBackground::reportsAFailedPhotoOnce_data()
{
    QTest::addColumn<std::shared_future<QImage>>("photo");
    QTest::addColumn<QString>("message");
    // As the compiled-in photograph is decoded when none is handed over: at the first paint.
    QTest::newRow("decoded at the paint") << std::async(std::launch::deferred, [] {
        // Runs in the thread that first asks for the result. What it throws is kept in the future
        // and comes out of get().
        return ui::decodeJpeg(QByteArrayLiteral("this is no JPEG"));
    }).share() << QStringLiteral("Not a JPEG file");
    // The shared state keeps the exception after this promise is gone, so the row stays valid once
    // the function returns.
    std::promise<QImage> handedOver;
    handedOver.set_exception(
        std::make_exception_ptr(ui::JpegError("Not a JPEG file: starts with 0x74 0x68")));
    QTest::newRow("handed over") << handedOver.get_future().share()
                                 << QStringLiteral("Not a JPEG file: starts with 0x74 0x68");
}

void TestBackground::reportsAFailedPhotoOnce()
{
    QFETCH(std::shared_future<QImage>, photo);
    QFETCH(QString, message);
    // Set up before the first paint so that no report is missed. The list is held by reference, as
    // it is expected to grow while the test runs.
    const support::ReportedErrors reported;
    const QStringList &reports = reported.messages();

    ui::Background background;
    background.takeStartupWork({photo, {}});
    Canvas canvas(&background);
    canvas.resize(960, 600);
    QImage shot = canvas.grab().toImage();
    // Not from inside the paint: the error box would open in the middle of it.
    QVERIFY(reports.isEmpty());
    // Waiting runs the event loop, which delivers the report queued by the paint.
    QTRY_COMPARE(reports.size(), 1);
    QVERIFY2(reports.first().contains(message), qPrintable(reports.first()));

    // Each further paint meets the same failed photograph and must neither report it again nor
    // fail.
    for (int i = 0; i < 3; ++i)
        shot = canvas.grab().toImage();
    // A second report would be a queued call: delivering those is enough.
    QCoreApplication::processEvents();
    QCOMPARE(reports.size(), 1);
    const QRect p = ui::Background::placement(canvas.rect());
    // Without a picture its rectangle takes the window colour too, so no part of the widget is
    // left unpainted.
    for (const QPoint &pixel : {QPoint(0, 0), p.topLeft(), p.center(), p.bottomRight()})
        QCOMPARE(shot.pixelColor(pixel), kWindowColor);
}

void TestBackground::paintsAHandedOverPhoto()
{
    // A picture the compiled-in photograph cannot be mistaken for.
    QImage handedOver(ui::Background::kPictureSize, QImage::Format_RGB32);
    handedOver.fill(QColor(0, 200, 0));
    std::promise<QImage> photo;
    ui::Background background;
    // Handed over before the value exists. takeStartupWork() must not wait for the future: the
    // value is set by the next statement on this same thread, so waiting would hang.
    background.takeStartupWork({photo.get_future().share(), {}});
    photo.set_value(handedOver);

    Canvas canvas(&background);
    canvas.resize(960, 600);
    const QImage shot = canvas.grab().toImage();
    const QRect p = ui::Background::placement(canvas.rect());
    for (const QPoint &pixel : {p.topLeft(), p.center(), p.bottomRight()})
        QCOMPARE(shot.pixelColor(pixel), QColor(0, 200, 0));
    QCOMPARE(shot.pixelColor(0, 0), kWindowColor);
}

void TestBackground::drawsTheFirstPaintAsDecoded_data()
{
    QTest::addColumn<QSize>("size");
    // 960 x 600 shows the picture at 800 x 600, smaller than its own 1024 x 768; 1900 x 1061 shows
    // it at 1415 x 1061, larger in both directions.
    QTest::newRow("picture shrunk") << QSize(960, 600);
    QTest::newRow("picture enlarged") << QSize(1900, 1061);
}

void TestBackground::drawsTheFirstPaintAsDecoded()
{
    QFETCH(QSize, size);
    // Paints with a Background that was given no work, so the photograph is decoded and stretched
    // during the paint itself.
    const auto reference = [](QSize at) {
        ui::Background atPaint;
        Canvas canvas(&atPaint);
        canvas.resize(at);
        return canvas.grab().toImage();
    };
    const QImage expected = reference(size);

    // The kept stretch is a plain colour here, so that its use shows.
    const QColor marker(0, 0, 200);
    // These locals are captured by reference in the stretch function, so they are declared before
    // the Background that holds it.
    std::promise<QImage> kept;
    QList<QSize> stretches;
    ui::Background ahead;
    // Notes the size asked for and returns a future that stays unfinished until the test sets it.
    // get_future() may be called once per promise, so a second request would throw.
    ahead.takeStartupWork({{}, [&](QSize pixels) {
                               stretches.append(pixels);
                               return kept.get_future();
                           }});
    Canvas canvas(&ahead);
    canvas.resize(size);
    if (canvas.devicePixelRatioF() != 1.0)
        QSKIP("drawn as decoded only at one device pixel per pixel");
    // The same pixels as the photograph decoded whole and stretched.
    QCOMPARE(canvas.grab().toImage(), expected);
    const QSize picture = ui::Background::placement(canvas.rect()).size();
    // One request, made by the first paint, and for the picture rather than the window: 800 x 600
    // in a 960 x 600 canvas.
    QCOMPARE(stretches, QList<QSize> {picture});
    // Until the stretch is done, a paint draws as decoded again rather than wait for it.
    QCOMPARE(canvas.grab().toImage(), expected);

    QImage stretched(picture, QImage::Format_RGB32);
    stretched.fill(marker);
    // Finishes the stretch between two paints. The next paint must pick it up, which the marker
    // colour proves, as the photograph has no such plain area.
    kept.set_value(stretched);
    const QImage shot = canvas.grab().toImage();
    const QRect p = ui::Background::placement(canvas.rect());
    for (const QPoint &pixel : {p.topLeft(), p.center(), p.bottomRight()})
        QCOMPARE(shot.pixelColor(pixel), marker);
    QCOMPARE(shot.pixelColor(0, 0), kWindowColor);

    // Once: another size is stretched on the GUI thread.
    canvas.resize(700, 700);
    QCOMPARE(canvas.grab().toImage(), reference(QSize(700, 700)));
    // The new size did not ask the stretch function again; its only request is still the first.
    QCOMPARE(stretches.size(), 1);
}

void TestBackground::keepsOnlyTheStretch()
{
    // The decoded photograph would add its size to the start's peak memory,
    // which comes as the picture is first drawn into the window.
    QImage handedOver(ui::Background::kPictureSize, QImage::Format_RGB32);
    handedOver.fill(QColor(0, 200, 0));
    ui::Background background;
    {
        // The promise dies with this block, leaving the Background's future as the sole owner of
        // the stored image.
        std::promise<QImage> photo;
        background.takeStartupWork({photo.get_future().share(), {}});
        photo.set_value(handedOver);
    }
    // QImage copies share their pixels until one is written to. Not being detached shows that the
    // copy in the future is still alive.
    QVERIFY(!handedOver.isDetached());
    Canvas canvas(&background);
    canvas.resize(960, 600);
    const QImage shot = canvas.grab().toImage();
    QCOMPARE(shot.pixelColor(ui::Background::placement(canvas.rect()).center()), QColor(0, 200, 0));
    // Detached now, although nothing wrote to this image: the other copy is gone, so the paint let
    // go of the photograph after drawing it.
    QVERIFY(handedOver.isDetached());
}

void TestBackground::stretchesAgainForEachSize()
{
    // The photograph is decoded again for a size it was not stretched to.
    const auto reference = [](QSize size) {
        ui::Background fresh;
        Canvas canvas(&fresh);
        canvas.resize(size);
        return canvas.grab().toImage();
    };
    ui::Background background;
    Canvas canvas(&background);
    // One Background goes through all the sizes while each reference is new. 960 x 600 comes back
    // after 800 x 800, so a stretch left over from another size would show as a difference.
    for (const QSize size : {QSize(960, 600), QSize(800, 800), QSize(960, 600), QSize(1200, 700)}) {
        canvas.resize(size);
        QCOMPARE(canvas.grab().toImage(), reference(size));
    }
}

QTEST_MAIN(TestBackground)
#include "tst_background.moc"
