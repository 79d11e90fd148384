#include "resources/resource_paths.h"
#include "ui/common/jpeg_decoder.h"

#include "../fixtures/jpeg_writer.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <cstring>

using fixtures::JpegKind;

namespace {

QByteArray readResource(QStringView path)
{
    QFile file(path.toString());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Offset of the first segment with one of the markers, by walking the
// segments, so that bytes inside an Exif block are never taken for one.
qsizetype segmentOffset(const QByteArray &jpeg, std::initializer_list<uchar> markers)
{
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xff) {
        if (std::find(markers.begin(), markers.end(), uchar(jpeg[pos + 1])) != markers.end())
            return pos;
        pos += 2 + (uchar(jpeg[pos + 2]) << 8 | uchar(jpeg[pos + 3]));
    }
    return -1;
}

constexpr std::initializer_list<uchar> kFrameMarkers = {0xc0, 0xc1, 0xc2};
constexpr uchar kHuffmanMarker = 0xc4;

// The frame header claims another size; the scan data stays as it was.
QByteArray withFrameSize(QByteArray jpeg, int width, int height)
{
    const qsizetype sof = segmentOffset(jpeg, kFrameMarkers);
    Q_ASSERT(sof > 0);
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width);
    return jpeg;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// Four flat quadrants of distinct colours, none symmetric in red and blue,
// at a size that leaves partial blocks at the right and bottom.
constexpr QSize kQuadrantsSize {70, 50};
constexpr QRgb kQuadrantColors[4]
    = {qRgb(200, 40, 20), qRgb(30, 180, 60), qRgb(20, 50, 210), qRgb(240, 230, 90)};

QRect quadrant(int i)
{
    const int w = kQuadrantsSize.width() / 2, h = kQuadrantsSize.height() / 2;
    return {(i % 2) * w, (i / 2) * h, w, h};
}

QImage quadrantsPicture()
{
    QImage image(kQuadrantsSize, QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i) {
        const QRect r = quadrant(i);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                image.setPixel(x, y, kQuadrantColors[i]);
    }
    return image;
}

enum class Outcome { Refused, WholePicture, Either };

} // namespace

class TestJpegDecoder final : public QObject {
    Q_OBJECT

private slots:
    void decodesPhotographs_data();
    void decodesPhotographs();
    void decodesColourSpaces_data();
    void decodesColourSpaces();
    void survivesDamagedInput_data();
    void survivesDamagedInput();
    void decodesBandByBand();
};

void TestJpegDecoder::decodesPhotographs_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("background") << resources::kBackgroundPhoto.toString() << QSize(1024, 768);
    QTest::newRow("about") << resources::kAboutPhoto.toString() << QSize(1058, 883);
}

void TestJpegDecoder::decodesPhotographs()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QByteArray data = readResource(path);
    QVERIFY(!data.isEmpty());

    const QImage image = ui::decodeJpeg(data);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0xff)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is not opaque").arg(x).arg(y)));
            colours.insert(row[x]);
        }
    }
    QVERIFY2(colours.size() > 16, "a photograph decoded to a flat picture");

    // Qt's own reader runs the same library with the same settings: the
    // pictures must agree exactly. Its plugin comes with Qt's GUI library.
    QVERIFY2(QImageReader::supportedImageFormats().contains("jpeg"), "Qt's JPEG image plugin is missing");
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "jpeg");
    const QImage reference = reader.read().convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!reference.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image, reference);
}

void TestJpegDecoder::decodesColourSpaces_data()
{
    QTest::addColumn<JpegKind>("kind");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("grey");
    QTest::newRow("YCbCr 4:4:4") << JpegKind::Ycc444 << false << false;
    QTest::newRow("YCbCr 4:2:2") << JpegKind::Ycc422 << false << false;
    QTest::newRow("YCbCr 4:2:0") << JpegKind::Ycc420 << false << false;
    QTest::newRow("YCbCr 4:2:0 progressive") << JpegKind::Ycc420 << true << false;
    QTest::newRow("RGB") << JpegKind::Rgb << false << false;
    QTest::newRow("grey") << JpegKind::Grey << false << true;
    QTest::newRow("grey progressive") << JpegKind::Grey << true << true;
    QTest::newRow("Adobe CMYK") << JpegKind::AdobeCmyk << false << false;
    QTest::newRow("plain CMYK") << JpegKind::PlainCmyk << false << false;
    QTest::newRow("YCCK") << JpegKind::Ycck << true << false;
}

void TestJpegDecoder::decodesColourSpaces()
{
    QFETCH(JpegKind, kind);
    QFETCH(bool, progressive);
    QFETCH(bool, grey);

    const QImage image = ui::decodeJpeg(fixtures::writeJpeg(quadrantsPicture(), kind, progressive));
    QCOMPARE(image.size(), kQuadrantsSize);
    QCOMPARE(image.format(), QImage::Format_RGB32);
    constexpr int kTolerance = 4;
    for (int i = 0; i < 4; ++i) {
        const QPoint centre = quadrant(i).center();
        const QRgb want = grey
            ? qRgb(qGray(kQuadrantColors[i]), qGray(kQuadrantColors[i]), qGray(kQuadrantColors[i]))
            : kQuadrantColors[i];
        const QRgb got = image.pixel(centre);
        const bool near = qAbs(qRed(got) - qRed(want)) <= kTolerance
            && qAbs(qGreen(got) - qGreen(want)) <= kTolerance && qAbs(qBlue(got) - qBlue(want)) <= kTolerance;
        QVERIFY2(near && qAlpha(got) == 0xff,
            qPrintable(QStringLiteral("quadrant %1: got #%2, want #%3")
                    .arg(i)
                    .arg(got, 8, 16, QLatin1Char('0'))
                    .arg(want, 8, 16, QLatin1Char('0'))));
    }
}

void TestJpegDecoder::survivesDamagedInput_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("message");

    const QByteArray photo = readResource(resources::kBackgroundPhoto);
    QVERIFY(photo.size() > 1000);
    const QSize photoSize(1024, 768);
    const qsizetype sos = segmentOffset(photo, {0xda});
    QVERIFY(sos > 0);

    QTest::newRow("empty") << QByteArray() << Outcome::Refused << QSize() << QString();
    QTest::newRow("random bytes") << randomBytes(4096, 1) << Outcome::Refused << QSize()
                                  << QStringLiteral("Not a JPEG file");
    QTest::newRow("random after SOI")
        << QByteArray("\xff\xd8", 2) + randomBytes(4096, 2) << Outcome::Either << QSize() << QString();
    QTest::newRow("cut in the header") << photo.left(sos / 2) << Outcome::Refused << QSize() << QString();
    // A file cut short shows what arrived; libjpeg pads the rest.
    QTest::newRow("cut after the scan header")
        << photo.left(sos + 20) << Outcome::WholePicture << photoSize << QString();
    QTest::newRow("cut in half") << photo.left(photo.size() / 2) << Outcome::WholePicture << photoSize
                                 << QString();
    QTest::newRow("no end marker") << photo.chopped(2) << Outcome::WholePicture << photoSize << QString();

    QByteArray flipped = photo;
    for (qsizetype i = sos + 100; i < flipped.size() - 2; i += 997)
        flipped[i] = char(flipped[i] ^ 0x5a);
    QTest::newRow("flipped scan bytes") << flipped << Outcome::Either << QSize() << QString();

    QByteArray badTable = photo;
    const qsizetype dht = segmentOffset(photo, {kHuffmanMarker});
    QVERIFY(dht > 0);
    for (qsizetype i = dht + 5; i < dht + 21; ++i)
        badTable[i] = char(0xff);
    QTest::newRow("bogus Huffman table") << badTable << Outcome::Refused << QSize() << QString();

    QTest::newRow("65535 x 65535") << withFrameSize(photo, 65535, 65535) << Outcome::Refused << QSize()
                                   << QString();
    QTest::newRow("side too long") << withFrameSize(photo, 16385, 16) << Outcome::Refused << QSize()
                                   << QStringLiteral("too large");
    QTest::newRow("too many pixels") << withFrameSize(photo, 16000, 16000) << Outcome::Refused << QSize()
                                     << QStringLiteral("too large");
    QTest::newRow("longest side accepted")
        << withFrameSize(photo, 16384, 64) << Outcome::WholePicture << QSize(16384, 64) << QString();
    QTest::newRow("zero width") << withFrameSize(photo, 0, 768) << Outcome::Refused << QSize() << QString();

    // Markers never occur inside entropy data (0xff is stuffed), so the last
    // SOS starts the last scan, which runs up to the end marker.
    const QByteArray progressive = fixtures::writeJpeg(quadrantsPicture(), JpegKind::Ycc420, true);
    const qsizetype eoi = progressive.size() - 2;
    const qsizetype lastScan = progressive.lastIndexOf(QByteArrayView("\xff\xda", 2));
    QVERIFY(lastScan > 0 && progressive.mid(eoi) == QByteArrayView("\xff\xd9", 2));
    QTest::newRow("last scan repeated 600 times")
        << progressive.left(eoi) + progressive.mid(lastScan, eoi - lastScan).repeated(600)
            + progressive.mid(eoi)
        << Outcome::Refused << QSize() << QStringLiteral("more than 500 scans");
}

void TestJpegDecoder::survivesDamagedInput()
{
    QFETCH(QByteArray, data);
    QFETCH(Outcome, outcome);
    QFETCH(QSize, size);
    QFETCH(QString, message);

    try {
        const QImage image = ui::decodeJpeg(data);
        QVERIFY2(outcome != Outcome::Refused, "decoded where a JpegError was due");
        QCOMPARE(image.format(), QImage::Format_RGB32);
        if (outcome == Outcome::WholePicture)
            QCOMPARE(image.size(), size);
    } catch (const ui::JpegError &error) {
        QVERIFY2(outcome != Outcome::WholePicture, error.what());
        QVERIFY(qstrlen(error.what()) > 0);
        if (!message.isEmpty())
            QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
}

void TestJpegDecoder::decodesBandByBand()
{
    const QByteArray data = readResource(resources::kBackgroundPhoto.toString());
    QVERIFY(!data.isEmpty());
    const QImage whole = ui::decodeJpeg(data);

    QImage assembled;
    int next = 0;
    ui::decodeJpegBands(data,
        {[&](QSize size) {
             assembled = QImage(size, QImage::Format_RGB32);
             return true;
         },
            [&](const QImage &band, int first, int count) {
                if (first != next || count <= 0 || count > band.height() || band.width() != assembled.width())
                    return false;
                for (int i = 0; i < count; ++i)
                    std::memcpy(assembled.scanLine(first + i), band.constScanLine(i),
                        std::size_t(assembled.bytesPerLine()));
                next = first + count;
                return true;
            }});
    QCOMPARE(next, whole.height());
    QCOMPARE(assembled, whole);

    // Ended by the caller: no rows after that.
    int bands = 0;
    ui::decodeJpegBands(data,
        {[](QSize) { return true; },
            [&](const QImage &, int, int) {
                ++bands;
                return false;
            }});
    QCOMPARE(bands, 1);

    // Refused before any row: the error, and nothing handed over.
    bool started = false;
    QVERIFY_THROWS_EXCEPTION(ui::JpegError,
        ui::decodeJpegBands(QByteArrayLiteral("this is no JPEG"),
            {[&](QSize) { return started = true; }, [](const QImage &, int, int) { return true; }}));
    QVERIFY(!started);
}

QTEST_MAIN(TestJpegDecoder)
#include "tst_jpeg_decoder.moc"
