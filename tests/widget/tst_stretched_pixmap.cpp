/*
 * Checks ui::StretchedPixmap and ui::BandStretch against Qt's nearest-pixel scaling. The source
 * pictures come from numbered, whose pixels all differ, so an image equal to the expected one
 * shows that the right source pixel landed in the right place. The first tests look at what of
 * returns: its pixels, its device pixel ratio, its reuse between calls and its use of a stretch
 * prepared beforehand. The last test feeds a picture to BandStretch from the top down and expects
 * the same image as the one-piece stretch.
 */
#include "ui/common/stretched_pixmap.h"

#include <QTest>

#include <algorithm>
#include <cstring>

#include <future>
#include <stdexcept>

namespace {

// Every pixel different, so that a pixel taken from the wrong place shows.
QImage numbered(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        // The product's top 24 bits become the colour under an opaque alpha: pixel 0 is
        // 0xff000000, and pixel 1, from 0x9e3779b1, is 0xff9e3779.
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xff000000u | quint32(y * size.width() + x) * 2654435761u >> 8;
    }
    return image.convertToFormat(format);
}

} // namespace

class TestStretchedPixmap : public QObject {
    Q_OBJECT

private slots:
    void matchesTheToolkitsFastStretch_data();
    void matchesTheToolkitsFastStretch();
    void stretchesOncePerSize();
    void takesAStretchPreparedForItsSize();
    void stretchesBandByBand_data();
    void stretchesBandByBand();
};

// Sizes are logical, and the ratio turns them into device pixels: 801 x 601 at 1.25 is 1001.25 x
// 751.25, rounded to 1001 x 751. The 1388 x 1041 row keeps the photo's 4:3 shape, while 601 x 451
// scales width and height by slightly different factors.
void TestStretchedPixmap::matchesTheToolkitsFastStretch_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QImage::Format>("format");
    const QSize photo(1024, 768);
    QTest::newRow("maximised at 1920 x 1080") << photo << QSize(1388, 1041) << 1.0 << QImage::Format_RGB32;
    QTest::newRow("odd enlargement") << photo << QSize(1333, 999) << 1.0 << QImage::Format_RGB32;
    QTest::newRow("same size") << photo << photo << 1.0 << QImage::Format_RGB32;
    QTest::newRow("shrunk, uneven") << photo << QSize(601, 451) << 1.0 << QImage::Format_RGB32;
    QTest::newRow("one pixel") << photo << QSize(1, 1) << 1.0 << QImage::Format_RGB32;
    QTest::newRow("a line stretched") << QSize(7, 1) << QSize(300, 41) << 1.0 << QImage::Format_RGB32;
    QTest::newRow("high density") << photo << QSize(667, 500) << 2.0 << QImage::Format_RGB32;
    QTest::newRow("fractional density") << photo << QSize(801, 601) << 1.25 << QImage::Format_RGB32;
    // Rows of 97 pixels take 291 bytes here, which QImage pads to 292, so stepping by pixels alone
    // would slant the picture.
    QTest::newRow("24-bit picture") << QSize(97, 61) << QSize(250, 130) << 1.0 << QImage::Format_RGB888;
    QTest::newRow("with alpha") << QSize(97, 61) << QSize(250, 130) << 1.0
                                << QImage::Format_ARGB32_Premultiplied;
}

void TestStretchedPixmap::matchesTheToolkitsFastStretch()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    QFETCH(QImage::Format, format);
    const QImage image = numbered(picture, format);

    ui::StretchedPixmap stretched;
    const QPixmap &pixmap = stretched.of(image, size, ratio);
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    // Both sides end in RGB32, since a pixmap's own format depends on the platform.
    QImage expected = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                          .convertToFormat(QImage::Format_RGB32);
    expected.setDevicePixelRatio(ratio);
    QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_RGB32), expected);
}

void TestStretchedPixmap::stretchesOncePerSize()
{
    const QImage image = numbered({64, 48}, QImage::Format_RGB32);
    ui::StretchedPixmap stretched;
    const qint64 first = stretched.of(image, {100, 75}, 1.0).cacheKey();
    QCOMPARE(stretched.of(image, {100, 75}, 1.0).cacheKey(), first);
    // A copy, so it still holds this stretch and its cache key after the next call to of.
    const QPixmap resized = stretched.of(image, {120, 76}, 1.0);
    QVERIFY(resized.cacheKey() != first);
    QCOMPARE(resized.size(), QSize(120, 76));
    // The same device pixels at twice the density: a picture of half the size.
    const QPixmap &denser = stretched.of(image, {60, 38}, 2.0);
    QVERIFY(denser.cacheKey() != resized.cacheKey());
    QCOMPARE(denser.devicePixelRatio(), 2.0);
    QCOMPARE(denser.deviceIndependentSize(), QSizeF(60, 38));
}

void TestStretchedPixmap::takesAStretchPreparedForItsSize()
{
    const QImage image = numbered({64, 48}, QImage::Format_RGB32);
    const auto ready = [](const QImage &result) {
        std::promise<QImage> promise;
        promise.set_value(result);
        return promise.get_future();
    };
    // A marked image stands for the other thread's stretch, so its use shows.
    QImage marked(QSize(200, 150), QImage::Format_RGB32);
    marked.fill(Qt::green);
    marked.setDevicePixelRatio(2.0);
    QImage stretched = image.scaled(200, 150).convertToFormat(QImage::Format_RGB32);
    stretched.setDevicePixelRatio(2.0);

    ui::StretchedPixmap taken;
    // 100 x 75 at ratio 2 is 200 x 150 device pixels, the marked image's size. Green in the result
    // shows that of took the prepared stretch instead of scaling the picture; after that nothing
    // is prepared any more.
    taken.prepare(ready(marked), {100, 75}, 2.0);
    QVERIFY(taken.isPrepared({100, 75}, 2.0));
    QCOMPARE(taken.of(image, {100, 75}, 2.0).toImage(), marked);
    QVERIFY(!taken.isPrepared({100, 75}, 2.0));

    // The same 200 x 150 device pixels, but prepared under another logical size and ratio, so the
    // green image is passed over and the picture itself is stretched.
    ui::StretchedPixmap otherRatio;
    otherRatio.prepare(ready(marked), {200, 150}, 1.0);
    QVERIFY(!otherRatio.isPrepared({100, 75}, 2.0));
    QCOMPARE(otherRatio.of(image, {100, 75}, 2.0).toImage(), stretched);

    // A future that ends in an exception must not reach the caller: of falls back to stretching
    // the picture.
    ui::StretchedPixmap failed;
    std::promise<QImage> failing;
    failing.set_exception(std::make_exception_ptr(std::runtime_error("no picture")));
    failed.prepare(failing.get_future(), {100, 75}, 2.0);
    QCOMPARE(failed.of(image, {100, 75}, 2.0).toImage(), stretched);

    ui::StretchedPixmap cleared;
    cleared.prepare(ready(marked), {100, 75}, 2.0);
    cleared.clear();
    QCOMPARE(cleared.of(image, {100, 75}, 2.0).toImage(), stretched);
}

void TestStretchedPixmap::stretchesBandByBand_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("band");
    const QSize photo(1024, 768);
    QTest::newRow("maximised, bands of 16") << photo << QSize(1388, 1041) << 16;
    // 768 rows in bands of 7 make 109 full bands and a last one of 5 rows.
    QTest::newRow("odd enlargement, bands of 7") << photo << QSize(1333, 999) << 7;
    QTest::newRow("same size") << photo << photo << 16;
    QTest::newRow("shrunk, rows skipped") << photo << QSize(601, 451) << 16;
    // An output row stands for 38.4 source rows, more than two bands, so some bands yield no row
    // at all.
    QTest::newRow("shrunk past a band") << photo << QSize(40, 20) << 16;
    QTest::newRow("one row per band") << QSize(7, 3) << QSize(300, 41) << 1;
}

void TestStretchedPixmap::stretchesBandByBand()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, pixels);
    QFETCH(int, band);
    const QImage image = numbered(picture, QImage::Format_RGB32);
    ui::BandStretch stretch(picture, pixels);
    QVERIFY(!stretch.isNull());
    QImage assembled(pixels, QImage::Format_RGB32);
    assembled.fill(Qt::black);
    int next = 0;
    for (int first = 0; first < picture.height(); first += band) {
        const int count = std::min(band, picture.height() - first);
        // The band as a decoder hands it over: its rows at the top of a reused image.
        QImage rows(picture.width(), band, QImage::Format_RGB32);
        // Red would show in the result if stretch read rows beyond count, as it could in a short
        // last band.
        rows.fill(Qt::red);
        for (int i = 0; i < count; ++i)
            std::memcpy(rows.scanLine(i), image.constScanLine(first + i), std::size_t(image.bytesPerLine()));
        // The result refers to its image through a pointer, so the rows are copied out before the
        // next band goes in.
        const ui::BandStretch::Rows out = stretch.stretch(rows, first, count);
        if (out.count == 0)
            continue;
        // Each stretched row once, in order.
        QCOMPARE(out.first, next);
        for (int i = 0; i < out.count; ++i)
            std::memcpy(assembled.scanLine(out.first + i), out.image->constScanLine(i),
                std::size_t(assembled.bytesPerLine()));
        next = out.first + out.count;
    }
    QCOMPARE(next, pixels.height());
    QCOMPARE(assembled, ui::StretchedPixmap::stretched(image, pixels));
}

QTEST_MAIN(TestStretchedPixmap)
#include "tst_stretched_pixmap.moc"
