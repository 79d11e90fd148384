#include "resources/resource_paths.h"
#include "ui/about_window/tform2.h"
#include "ui/about_window/thumb_image.h"
#include "ui/common/fonts.h"
#include "ui/common/jpeg_decoder.h"
#include "ui/common/xp_button.h"
#include "ui/main_window/clock.h"
#include "ui/main_window/page_control.h"
#include "ui/main_window/tform1.h"
#include "ui/main_window/toolbar.h"
#include "ui/main_window/xp_panel.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QSet>
#include <QTest>

using ui::XPButton;

namespace {

constexpr qreal kRatio = 2;

// A desktop palette whose named colours all differ, so that a pixel tells which one it is.
QPalette desktopPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Light, QColor(255, 255, 250));
    palette.setColor(QPalette::Base, QColor(232, 240, 255));
    palette.setColor(QPalette::Button, QColor(212, 208, 200));
    palette.setColor(QPalette::Dark, QColor(128, 128, 120));
    palette.setColor(QPalette::ButtonText, QColor(10, 20, 30));
    return palette;
}

// The widget alone, without its children, drawn at a device pixel ratio.
QImage draw(QWidget *widget, qreal ratio)
{
    QImage image((QSizeF(widget->size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    widget->render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

// Logical pixels, outside the areas left out, whose 2 x 2 device pixels are not
// all the colour that the same widget draws at ratio 1: blurred or shifted drawing.
QStringList unlikeAtDoubleSize(QWidget *widget, const QRegion &leftOut = {})
{
    const QImage single = draw(widget, 1);
    const QImage twice = draw(widget, kRatio);
    QStringList faults;
    for (int y = 0; y < widget->height(); ++y) {
        for (int x = 0; x < widget->width(); ++x) {
            if (leftOut.contains(QPoint(x, y)))
                continue;
            const QRgb expected = single.pixel(x, y);
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const QRgb actual = twice.pixel(2 * x + dx, 2 * y + dy);
                    if (actual != expected && faults.size() < 10)
                        faults << QStringLiteral("(%1,%2)+(%3,%4): #%5, not #%6")
                                      .arg(x)
                                      .arg(y)
                                      .arg(dx)
                                      .arg(dy)
                                      .arg(actual & 0xffffff, 6, 16, QChar(u'0'))
                                      .arg(expected & 0xffffff, 6, 16, QChar(u'0'));
                }
            }
        }
    }
    return faults;
}

// Where the button's caption puts ink at ratio 1, with a pixel around it: text is
// drawn finer at twice the density, not as blocks.
QRegion captionInk(XPButton *button)
{
    const QImage with = draw(button, 1);
    const QString caption = button->text();
    button->setText(QString());
    const QImage without = draw(button, 1);
    button->setText(caption);
    QRegion ink;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ink += QRect(x - 1, y - 1, 3, 3);
    return ink;
}

QSet<QRgb> coloursOf(const QImage &image)
{
    QSet<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(line[x] | 0xff000000);
    }
    return colours;
}

QImage decoded(QStringView resource)
{
    QFile file(resource.toString());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ui::decodeJpeg(file.readAll());
}

// Device pixels of an area of a grab that are not a colour of the photograph: smoothing mixes colours.
int mixedPixels(const QImage &grab, const QRect &logicalArea, const QSet<QRgb> &photoColours)
{
    const QImage rgb = grab.convertToFormat(QImage::Format_RGB32);
    const QRect device(logicalArea.topLeft() * 2, logicalArea.size() * 2);
    int mixed = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            mixed += !photoColours.contains(rgb.pixel(x, y) | 0xff000000);
    return mixed;
}

} // namespace

class TestHighDensity final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsAtTwiceTheSize();
    void buttonStates_data();
    void buttonStates();
    void pageControlTabsAndFrame();
    void clockBevels();
    void toolbarAndPanel();
    void picturesUnsmoothed();
};

void TestHighDensity::initTestCase()
{
    ui::installFontSubstitutions();
    QApplication::setPalette(desktopPalette());
    QCOMPARE(qApp->devicePixelRatio(), kRatio);
}

void TestHighDensity::windowsAtTwiceTheSize()
{
    ui::TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage image = form.grab().toImage();
    QCOMPARE(image.devicePixelRatio(), kRatio);
    QCOMPARE(image.size(), form.size() * 2);
    auto *client = form.findChild<QWidget *>(QStringLiteral("ClientArea"));
    QCOMPARE(client->size(), ui::TForm1::kClientSize);
    QCOMPARE(client->grab().size(), ui::TForm1::kClientSize * 2);
}

void TestHighDensity::buttonStates_data()
{
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("hot");
    QTest::addColumn<bool>("held");
    QTest::newRow("normal") << false << false << false;
    QTest::newRow("focused: blue ring, dotted rectangle") << true << false << false;
    QTest::newRow("hot: orange ring") << false << true << false;
    QTest::newRow("pressed") << true << true << true;
}

void TestHighDensity::buttonStates()
{
    QFETCH(bool, focused);
    QFETCH(bool, hot);
    QFETCH(bool, held);
    QWidget page;
    page.resize(220, 60);
    auto *button = new XPButton(QStringLiteral("Урок 4"), &page);
    button->setGeometry(16, 10, 177, 33);
    button->setFont(ui::designFont(u"Monotype Corsiva", 19, true, true));
    button->setFontColor(QColor(0, 0, 255));
    button->setBackgroundColor(QColor(247, 246, 245));
    auto *other = new XPButton(QStringLiteral("Урок 5"), &page);
    other->setGeometry(16, 45, 177, 10);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    (focused ? button : other)->setFocus();
    const QPoint centre = button->rect().center();
    if (hot)
        QTest::mouseMove(button, centre);
    if (held)
        QTest::mousePress(button, Qt::LeftButton, {}, centre);
    QCOMPARE(button->state().focused, focused);
    QCOMPARE(button->isHot(), hot);
    QCOMPARE(button->isHeld(), held);

    const QRegion ink = captionInk(button);
    QVERIFY(!ink.isEmpty());
    const QStringList faults = unlikeAtDoubleSize(button, ink);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));
    if (held)
        QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
}

void TestHighDensity::pageControlTabsAndFrame()
{
    ui::TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *control = form.findChild<ui::PageControl *>(QStringLiteral("RzPageControl1"));
    control->setFocus();
    QVERIFY(control->hasFocus());

    // Left out: the captions, though not the ends of the focus rectangle beyond them,
    // with the column past them that their emboldened descenders reach, and the
    // unselected tab's gradient, which is smooth at any density.
    QRegion leftOut;
    for (int i = 0; i < control->count(); ++i)
        leftOut += control->captionRect(i).adjusted(0, 1, 1, -1);
    const int unselected = 1 - control->activePageIndex();
    leftOut += control->tabRect(unselected).adjusted(1, 0, 0, 0);
    const QStringList faults = unlikeAtDoubleSize(control, leftOut);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));
}

void TestHighDensity::clockBevels()
{
    ui::Clock clock;
    clock.setTimeSource([] { return QTime(9, 5, 7); });
    clock.tick();
    clock.resize(clock.sizeHint());
    clock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clock));
    QRegion digits;
    for (int i = 0; i < ui::Clock::kCells; ++i)
        digits += clock.cellRect(i);
    const QStringList faults = unlikeAtDoubleSize(&clock, digits);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));

    // The digits themselves are drawn twice as large, not stretched from a small copy.
    const QImage twice = draw(&clock, kRatio);
    const QRect cell = clock.cellRect(0);
    int inkRows = 0;
    for (int y = cell.top() * 2; y < (cell.bottom() + 1) * 2; ++y) {
        bool ink = false;
        for (int x = cell.left() * 2; x < (cell.right() + 1) * 2 && !ink; ++x)
            ink = twice.pixel(x, y) != twice.pixel(cell.left() * 2, cell.top() * 2);
        inkRows += ink;
    }
    const int logicalInk
        = QFontMetrics(ui::Clock::faceFont()).tightBoundingRect(QStringLiteral("0")).height();
    QVERIFY2(qAbs(inkRows - 2 * logicalInk) <= 2, qPrintable(QString::number(inkRows)));
}

void TestHighDensity::toolbarAndPanel()
{
    ui::TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *toolbar = form.findChild<ui::Toolbar *>(QStringLiteral("RzToolbar1"));
    const ui::ToolbarColors colors = ui::toolbarColors(toolbar->palette());
    const QImage strip = toolbar->grab().toImage();
    QCOMPARE(strip.height(), 2 * 29);
    for (const int x : {0, strip.width() / 2, strip.width() - 1}) {
        // The highlight row covers device rows 0 and 1 and nothing below.
        QCOMPARE(strip.pixel(x, 0), colors.highlight.rgb());
        QCOMPARE(strip.pixel(x, 1), colors.highlight.rgb());
        QCOMPARE(strip.pixel(x, 2), colors.top.rgb());
        QCOMPARE(strip.pixel(x, strip.height() - 1), colors.bottom.rgb());
    }

    auto *panel = form.findChild<ui::XPPanel *>(QStringLiteral("XPPanel1"));
    QRegion children;
    for (const QWidget *child : panel->findChildren<QWidget *>())
        children += child->geometry();
    const QStringList faults = unlikeAtDoubleSize(panel, children);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; ")));
}

void TestHighDensity::picturesUnsmoothed()
{
    ui::TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *client = form.findChild<QWidget *>(QStringLiteral("ClientArea"));
    const QSet<QRgb> background = coloursOf(decoded(resources::kBackgroundPhoto));
    QVERIFY(!background.isEmpty());
    QCOMPARE(mixedPixels(client->grab().toImage(), QRect(800, 300, 100, 100), background), 0);

    ui::TForm2 about;
    about.showAbout();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QSet<QRgb> photo = coloursOf(decoded(resources::kAboutPhoto));
    QVERIFY(!photo.isEmpty());
    auto *thumb = about.findChild<ui::ThumbImage *>(QStringLiteral("JvThumbImage1"));
    QCOMPARE(mixedPixels(thumb->grab().toImage(), QRect(100, 100, 100, 100), photo), 0);
}

int main(int argc, char *argv[])
{
    // Every window here lies on a screen of twice the density, as with a desktop scale of 200%.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHighDensity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_high_density.moc"
