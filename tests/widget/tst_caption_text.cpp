#include "ui/common/caption_text.h"
#include "ui/common/fonts.h"
#include "ui/common/xp_button.h"
#include "ui/main_window/page_control.h"

#include <QPainter>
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
