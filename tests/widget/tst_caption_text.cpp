#include "ui/common/caption_text.h"
#include "ui/common/fonts.h"
#include "ui/common/xp_button.h"
#include "ui/main_window/page_control.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <QTest>

using ui::PageControl;
using ui::TabSheet;
using ui::XPButton;

class TestCaptionText final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void boldWithoutBoldFaceIsHeavier_data();
    void boldWithoutBoldFaceIsHeavier();
    void emboldeningWidensStrokesByATwentyFourthEm_data();
    void emboldeningWidensStrokesByATwentyFourthEm();
    void otherCaptionsAsTheToolkitDrawsThem_data();
    void otherCaptionsAsTheToolkitDrawsThem();
};

namespace {

const QString kCaption = QStringLiteral("Уроки к курсовой работе");

// Device pixels of the logical area that the caption covers at least half: blue
// on the buttons' white face, black on the tabs, whose other colours all have
// much red in them.
int inkIn(const QImage &grab, const QRegion &area)
{
    const qreal ratio = grab.devicePixelRatio();
    int ink = 0;
    for (const QRect &logical : area) {
        const QRect device(logical.topLeft() * ratio, logical.size() * ratio);
        for (int y = device.top(); y <= device.bottom(); ++y)
            for (int x = device.left(); x <= device.right(); ++x)
                ink += qRed(grab.pixel(x, y)) < 128;
    }
    return ink;
}

// How thick the dash stands, in logical pixels: the ink's coverage summed down
// each column of its middle half, averaged over those columns.
qreal dashThickness(const QFont &font)
{
    const qreal ratio = qApp->devicePixelRatio();
    const QSize size(4 * font.pixelSize(), 2 * font.pixelSize());
    QImage image(size * ratio, QImage::Format_Grayscale8);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        ui::drawCaption(painter, QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("\u2014"));
    }
    QList<qreal> columns;
    for (int x = 0; x < image.width(); ++x) {
        qreal ink = 0;
        for (int y = 0; y < image.height(); ++y)
            ink += (255 - qGray(image.pixel(x, y))) / 255.0;
        if (ink > 0)
            columns.append(ink / ratio);
    }
    if (columns.size() < 8)
        return 0;
    const qsizetype quarter = columns.size() / 4;
    qreal sum = 0;
    for (qsizetype i = quarter; i < columns.size() - quarter; ++i)
        sum += columns.at(i);
    return sum / (columns.size() - 2 * quarter);
}

int buttonInk(const QFont &font)
{
    XPButton button(kCaption);
    button.resize(177, 33);
    button.setFont(font);
    button.setFontColor(QColor(0, 0, 255));
    return inkIn(button.grab().toImage(), QRect(4, 3, 177 - 8, 33 - 6));
}

int tabInk(const QFont &font)
{
    PageControl control;
    control.resize(245, 473);
    control.setFont(font);
    control.addPage(new TabSheet(QStringLiteral("Уроки к лаб. работам")));
    control.addPage(new TabSheet(kCaption));
    return inkIn(control.grab().toImage(), QRegion(control.captionRect(0)) + control.captionRect(1));
}

} // namespace

void TestCaptionText::initTestCase()
{
    ui::installFontSubstitutions();
}

void TestCaptionText::boldWithoutBoldFaceIsHeavier_data()
{
    QTest::addColumn<bool>("tab");
    QTest::newRow("lesson button") << false;
    QTest::newRow("tabs") << true;
}

// Corsiva's stand-in has no bold member.
void TestCaptionText::boldWithoutBoldFaceIsHeavier()
{
    QFETCH(bool, tab);
    const auto ink = tab ? tabInk : buttonInk;
    const int regular = ink(ui::designFont(u"Monotype Corsiva", 19, false, true));
    const int bold = ink(ui::designFont(u"Monotype Corsiva", 19, true, true));
    QVERIFY(regular > 0);
    // A 24th of the em is most of a pixel: strokes of one or two pixels gain a third or more.
    QVERIFY2(bold > regular * 5 / 4,
        qPrintable(QStringLiteral("%1 ink pixels bold, %2 regular").arg(bold).arg(regular)));
}

void TestCaptionText::emboldeningWidensStrokesByATwentyFourthEm_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("openType");
    QTest::newRow("the captions' 19 px") << 19 << false;
    QTest::newRow("48 px") << 48 << false;
    // The same face from its OpenType file, which the toolkit emboldens itself.
    QTest::newRow("OpenType, 19 px") << 19 << true;
    QTest::newRow("OpenType, 48 px") << 48 << true;
}

// A horizontal stroke shows the widening as added thickness, whatever the italic
// slant: half a pen's width above it and half below.
void TestCaptionText::emboldeningWidensStrokesByATwentyFourthEm()
{
    QFETCH(int, pixelSize);
    QFETCH(bool, openType);
    auto corsiva = [&](bool bold) {
        QFont font = ui::designFont(u"Monotype Corsiva", pixelSize, bold, true);
        if (openType)
            font.setFamily(font.family() + QStringLiteral(" [UKWN]"));
        return font;
    };
    const QFont bold = corsiva(true);
    if (openType) {
        // Listed under its own foundry where the package installs both files.
        if (!QFontDatabase::families().contains(bold.family())
            || QRawFont::fromFont(bold).fontTable("OS/2").isEmpty())
            QSKIP("no OpenType file of Corsiva's stand-in");
    } else {
        QVERIFY(QRawFont::fromFont(bold).fontTable("OS/2").isEmpty());
    }
    QVERIFY(ui::needsEmboldening(bold));
    const qreal regular = dashThickness(corsiva(false));
    QVERIFY(regular > 0);
    const qreal added = dashThickness(bold) - regular;
    const qreal expected = pixelSize / 24.0;
    QVERIFY2(qAbs(added - expected) <= expected / 8,
        qPrintable(
            QStringLiteral("the emboldening adds %1 px to a %2 px stroke; a 24th of the %3 px em is %4 px")
                .arg(added, 0, 'f', 2)
                .arg(regular, 0, 'f', 2)
                .arg(pixelSize)
                .arg(expected, 0, 'f', 2)));
}

void TestCaptionText::otherCaptionsAsTheToolkitDrawsThem_data()
{
    QTest::addColumn<QFont>("font");
    // The stand-ins for Verdana and MS Sans Serif have a bold member.
    QTest::newRow("DejaVu Sans bold") << ui::designFont(u"Verdana", 13, true);
    QTest::newRow("DejaVu Sans") << ui::designFont(u"MS Sans Serif", 11, false);
    QTest::newRow("Corsiva, not bold") << ui::designFont(u"Monotype Corsiva", 19, false, true);
}

void TestCaptionText::otherCaptionsAsTheToolkitDrawsThem()
{
    QFETCH(QFont, font);
    QVERIFY(!ui::needsEmboldening(font));
    const qreal ratio = qApp->devicePixelRatio();
    const QSize size(240, 40);
    QImage ours(size * ratio, QImage::Format_RGB32);
    ours.setDevicePixelRatio(ratio);
    ours.fill(Qt::white);
    QImage toolkits = ours;
    const QRect rect(QPoint(0, 0), size);
    for (QImage *image : {&ours, &toolkits}) {
        QPainter painter(image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        if (image == &ours)
            ui::drawCaption(painter, rect, Qt::AlignCenter, kCaption);
        else
            painter.drawText(rect, Qt::AlignCenter, kCaption);
    }
    QVERIFY(inkIn(ours, rect) > 0);
    QCOMPARE(ours, toolkits);
}

QTEST_MAIN(TestCaptionText)
#include "tst_caption_text.moc"
