/*
 * Exercises the about window as a user meets it: the look of its labels and photograph, its layout
 * at several sizes, where it first appears, and how it is hidden and shown again. Pixel tests grab
 * a widget into an image and look for exact colours; window tests build a ui::TForm2, call
 * showAbout() and wait for the window system before they check. The placement arithmetic is tested
 * as plain functions on made-up desktops, then once against the real screen. Font substitutions go
 * in before the first test, since label sizes depend on them.
 */
#include "resources/resource_paths.h"
#include "tests/support/reported_errors.h"
#include "ui/about_window/placement.h"
#include "ui/about_window/raised_label.h"
#include "ui/about_window/tform2.h"
#include "ui/about_window/thumb_image.h"
#include "ui/common/fonts.h"
#include "ui/common/jpeg_decoder.h"
#include "ui/common/xp_button.h"

#include <QFile>
#include <QFontMetrics>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <utility>

using ui::placement::carryToMonitor;
using ui::placement::firstShowPosition;
using ui::placement::monitorOf;

namespace {

// The outer size is 8 wider and 39 higher than the client size, so the frame check on first show
// needs a window system whose frame adds exactly that much.
constexpr QSize kOuterSize(523, 561);
constexpr QSize kDesignClientSize(515, 522);

// Smallest rectangle holding the pixels of this colour inside within, empty if there are none. The
// match is exact and includes alpha, so callers convert to Format_RGB32, where pixel() reports
// alpha 0xff just as rgb() and qRgb() do.
QRect boundsOfColor(const QImage &image, QRgb color, QRect within)
{
    QRect bounds;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (image.pixel(x, y) == color)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QPoint expectedFirstPosition(QSize outer)
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return firstShowPosition(primary->virtualGeometry(), primary->geometry().topLeft(), outer);
}

} // namespace

class TestAboutWindow final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::installFontSubstitutions(); }

    void labelsTakeTheirTextsExtent_data();
    void labelsTakeTheirTextsExtent();
    void raisedTextDrawsShadowHighlightAndText();
    void linesAreCentredInTheBox();

    void photoFailingToDecodeLeavesWhite();
    void photoIsStretchedWithoutSmoothing();
    void pictureSpansClientWidth_data();
    void pictureSpansClientWidth();

    void firstShowPosition_data();
    void firstShowPosition();
    void carriedToTheActiveMonitor_data();
    void carriedToTheActiveMonitor();

    void firstShowCentresAtDesignedOuterSize();
    void shownWithoutModalityAndBroughtToTheFront();
    void closingOnlyHidesAndShowingKeepsPlace();
    void keysOnTheCloseButton_data();
    void keysOnTheCloseButton();
    void hidingHandsActivationToTheMainWindow();
    void comesBackMaximised();
    void showingWhileMinimisedKeepsItMinimised();
};

void TestAboutWindow::labelsTakeTheirTextsExtent_data()
{
    QTest::addColumn<QString>("name");
    // The extent of the text in DejaVu Sans Bold, the face that stands in for Verdana.
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("course title") << QStringLiteral("RzLabel1") << QRect(16, 344, 277, 38)
                                  << QColor(0, 0, 128)
                                  << QStringList {QStringLiteral("Видеолекции по дисциплине "),
                                         QStringLiteral("\"Велтоника\"")};
    QTest::newRow("author") << QStringLiteral("RzLabel2") << QRect(104, 389, 304, 45) << QColor(128, 0, 0)
                            << QStringList {QStringLiteral("Автор к.т.н., доцент кафедры \"КСиМД\" "),
                                   QStringLiteral("Тальмирова Р.Д.,"),
                                   QStringLiteral("e-mail: talmirova@example.org")};
}

void TestAboutWindow::labelsTakeTheirTextsExtent()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QColor, color);
    QFETCH(QStringList, lines);

    // The form is not shown: the labels must have their size from construction on.
    ui::TForm2 form;
    const auto *label = form.findChild<ui::RaisedLabel *>(name);
    QVERIFY(label);
    // The label keeps its lines in one string, parted by carriage returns.
    QCOMPARE(label->caption(), lines.join(u'\r'));
    QCOMPARE(label->fontColor(), color);

    QCOMPARE(label->geometry(), geometry);
}

void TestAboutWindow::raisedTextDrawsShadowHighlightAndText()
{
    QFont font = ui::designFont(u"Verdana", 40, true);
    // Without antialiasing the glyph has no blended edge pixels, so its bounds can be found by
    // exact colour; the three primaries cannot be taken for one another or for the white ground.
    font.setStyleStrategy(QFont::NoAntialias);
    const QColor text(0, 0, 255);
    const QColor shadow(255, 0, 0);
    const QColor highlight(0, 255, 0);
    ui::RaisedLabel label(QStringLiteral("I"), font, text);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Dark, shadow);
    palette.setColor(QPalette::Light, highlight);
    label.setPalette(palette);

    const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect glyph = boundsOfColor(image, text.rgb(), image.rect());
    QVERIFY(!glyph.isEmpty());
    const QPoint mid = glyph.center();
    // Shadow lies one pixel right and below, highlight one pixel left and above. Probing from the
    // middle of the glyph's sides keeps clear of the corners, where the two offset copies can
    // meet.
    QCOMPARE(image.pixelColor(glyph.right() + 1, mid.y()), shadow);
    QCOMPARE(image.pixelColor(mid.x(), glyph.bottom() + 1), shadow);
    QCOMPARE(image.pixelColor(glyph.left() - 1, mid.y()), highlight);
    QCOMPARE(image.pixelColor(mid.x(), glyph.top() - 1), highlight);
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
}

void TestAboutWindow::linesAreCentredInTheBox()
{
    QFont font = ui::designFont(u"Verdana", 30, true);
    font.setStyleStrategy(QFont::NoAntialias);
    const QColor text(0, 0, 255);
    ui::RaisedLabel label(QStringLiteral("IIIIII\rI"), font, text);
    const QFontMetrics metrics(font);
    // The widest line sets the width, and both lines count a full font height.
    QCOMPARE(label.size(), QSize(metrics.horizontalAdvance(QStringLiteral("IIIIII")), 2 * metrics.height()));

    const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect secondLine(0, metrics.height(), label.width(), metrics.height());
    const QRect glyph = boundsOfColor(image, text.rgb(), secondLine);
    QVERIFY(!glyph.isEmpty());
    QVERIFY2(qAbs(glyph.center().x() - label.width() / 2) <= 2,
        qPrintable(
            QStringLiteral("glyph centre %1 in a box %2 wide").arg(glyph.center().x()).arg(label.width())));
}

void TestAboutWindow::photoFailingToDecodeLeavesWhite()
{
    const support::ReportedErrors reported;
    // A reference, so the counts below follow messages that arrive later.
    const QStringList &reports = reported.messages();
    // Not a JPEG at all: the decoder refuses it.
    ui::ThumbImage picture(resources::kProgramIcon.toString());
    picture.resize(120, 80);
    const QImage image = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(boundsOfColor(image, qRgb(255, 255, 255), image.rect()), image.rect());

    // Reported once, after the paint, however often it paints.
    QVERIFY(reports.isEmpty());
    // A second paint before the event loop has run must not queue a second report.
    picture.grab();
    QTRY_COMPARE(reports.size(), 1);
    QVERIFY2(reports.first().contains(u"JPEG"), qPrintable(reports.first()));
    picture.grab();
    // Runs pending events, so that a report queued by this last paint would be counted.
    QCoreApplication::processEvents();
    QCOMPARE(reports.size(), 1);
}

void TestAboutWindow::photoIsStretchedWithoutSmoothing()
{
    QFile file(resources::kAboutPhoto.toString());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QImage photo;
    try {
        photo = ui::decodeJpeg(file.readAll());
    } catch (const ui::JpegError &e) {
        QFAIL(e.what());
    }
    QCOMPARE(photo.size(), QSize(1058, 883));

    ui::ThumbImage picture(resources::kAboutPhoto.toString());
    // The proportions are not kept: the photograph shrinks about 2.05 times across and 2.62 times
    // down.
    picture.resize(515, 337);
    const QImage shown = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage source = photo.convertToFormat(QImage::Format_RGB32);
    // Each shown pixel is one photograph pixel, the nearest, never a blend.
    const std::pair<QPoint, QPoint> shownFrom[] = {
        {{0, 0}, {1, 1}},
        {{257, 168}, {528, 441}},
        {{100, 300}, {205, 787}},
        {{514, 336}, {1056, 881}},
        {{400, 50}, {822, 132}},
    };
    // For example, the centre of shown pixel (400, 50) falls at 400.5 * 1058 / 515 = 822.8 and
    // 50.5 * 883 / 337 = 132.3 in the photograph, so its pixel (822, 132) is taken unchanged.
    for (const auto &[at, from] : shownFrom)
        QCOMPARE(shown.pixel(at), source.pixel(from));
}

// XPButton1 ends at 152 + 201 = 353 across and 464 + 49 = 513 down. A client 300 wide therefore
// needs the horizontal bar and one 300 or 400 high the vertical bar, while the design size of 515
// by 522 holds the button without either.
void TestAboutWindow::pictureSpansClientWidth_data()
{
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("horizontal");

    QTest::newRow("design") << kDesignClientSize << false << false;
    QTest::newRow("wider") << QSize(800, 600) << false << false;
    QTest::newRow("lower than the button") << QSize(600, 400) << true << false;
    QTest::newRow("narrower than the title") << QSize(300, 600) << false << true;
    QTest::newRow("small") << QSize(300, 300) << true << true;
}

void TestAboutWindow::pictureSpansClientWidth()
{
    QFETCH(QSize, clientSize);
    QFETCH(bool, vertical);
    QFETCH(bool, horizontal);

    ui::TForm2 form;
    form.showAbout();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(clientSize);
    QCOMPARE(form.size(), clientSize);

    auto *scrollArea = form.findChild<QScrollArea *>();
    QVERIFY(scrollArea);
    // The bars follow the resize through later events, so they are waited for before the vertical
    // one's width is read.
    QTRY_COMPARE(scrollArea->verticalScrollBar()->isVisible(), vertical);
    QTRY_COMPARE(scrollArea->horizontalScrollBar()->isVisible(), horizontal);
    const int barWidth = vertical ? scrollArea->verticalScrollBar()->width() : 0;
    // The picture fills the width left beside the vertical bar, even when the content is wider
    // than that, and keeps its height of 337; label and button do not move with the client size.
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("JvThumbImage1"))->geometry(),
        QRect(0, 0, clientSize.width() - barWidth, 337));
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("RzLabel1"))->pos(), QPoint(16, 344));
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("XPButton1"))->geometry(), QRect(152, 464, 201, 49));
}

// The space left over is halved and truncated, and a negative result becomes 0. For 1280x1024,
// (1280 - 523) / 2 gives 378 and (1024 - 561) / 2 gives 231; for a height of 480, 480 - 561 is
// negative, so the top is 0. The primary monitor's origin is then added: 1338 + 1280 = 2618 in the
// last row.
void TestAboutWindow::firstShowPosition_data()
{
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("primaryOrigin");
    QTest::addColumn<QPoint>("expected");

    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QPoint() << QPoint(250, 103);
    QTest::newRow("640x480, top clamped") << QRect(0, 0, 640, 480) << QPoint() << QPoint(58, 0);
    QTest::newRow("smaller than the window") << QRect(0, 0, 500, 400) << QPoint() << QPoint(0, 0);
    QTest::newRow("odd remainders truncate") << QRect(0, 0, 1280, 1024) << QPoint() << QPoint(378, 231);
    QTest::newRow("two monitors side by side") << QRect(0, 0, 3200, 1080) << QPoint() << QPoint(1338, 259);
    // Offsets count from the primary monitor, wherever the desktop's corner lies.
    QTest::newRow("primary on the right") << QRect(0, 0, 3200, 1080) << QPoint(1280, 0) << QPoint(2618, 259);
}

void TestAboutWindow::firstShowPosition()
{
    QFETCH(QRect, desktop);
    QFETCH(QPoint, primaryOrigin);
    QFETCH(QPoint, expected);
    // The leading :: is needed: inside the class the plain name finds the test slot, which hides
    // the function.
    QCOMPARE(::firstShowPosition(desktop, primaryOrigin, kOuterSize), expected);
}

// The window keeps its offset from the monitor's corner and is then pulled back until its far
// edges fit. In the second row 1300 + 1920 = 3220 goes back to 3200 - 523 = 2677, and 600 to 1024
// - 561 = 463. The near corner wins when nothing fits: a window 1500 wide on a monitor of 1280
// starts at 1920.
void TestAboutWindow::carriedToTheActiveMonitor_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("expected");

    // Left monitor 1920x1080 at the origin, right monitor 1280x1024 next to it.
    QTest::newRow("same offset") << QRect(100, 50, 523, 561) << QPoint(2020, 50);
    QTest::newRow("pulled back inside") << QRect(1300, 600, 523, 561) << QPoint(2677, 463);
    QTest::newRow("larger than the target") << QRect(0, 0, 1500, 1070) << QPoint(1920, 0);
}

void TestAboutWindow::carriedToTheActiveMonitor()
{
    QFETCH(QRect, window);
    QFETCH(QPoint, expected);
    const QList<QRect> monitors {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    QCOMPARE(monitorOf(window, monitors), 0);
    // This rectangle lies below both monitors, yet a valid index must come back: the right one,
    // whose columns it shares.
    QCOMPARE(monitorOf(QRect(3000, 2000, 10, 10), monitors), 1);
    QCOMPARE(carryToMonitor(window, monitors[0], monitors[1]), expected);
}

void TestAboutWindow::firstShowCentresAtDesignedOuterSize()
{
    ui::TForm2 form;
    QCOMPARE(form.size(), kDesignClientSize);
    form.showAbout();
    // Activation is awaited, not mere exposure, because focusWidget() is null while the
    // application has no active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.frameGeometry(), QRect(expectedFirstPosition(kOuterSize), kOuterSize));
    QCOMPARE(form.windowTitle(), QStringLiteral("О программе"));
    QVERIFY(!form.parentWidget());
    QCOMPARE(form.windowType(), Qt::Window);
    QVERIFY(!(form.windowFlags() & Qt::WindowStaysOnTopHint));
    QCOMPARE(QApplication::focusWidget(), form.findChild<QWidget *>(QStringLiteral("XPButton1")));
}

void TestAboutWindow::shownWithoutModalityAndBroughtToTheFront()
{
    QWidget mainWindow;
    mainWindow.show();
    ui::TForm2 about;
    about.showAbout();
    QTRY_VERIFY(about.isActiveWindow());
    QCOMPARE(about.windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());

    // Still shown but behind the other window: showing it again brings it to the front.
    mainWindow.activateWindow();
    // The form has to lose activation first, or the second showAbout() would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
    QVERIFY(about.isVisible());
    about.showAbout();
    QTRY_VERIFY(about.isActiveWindow());
}

void TestAboutWindow::closingOnlyHidesAndShowingKeepsPlace()
{
    // With WA_DeleteOnClose set below, an accepted close event would have the form deleted and the
    // QPointer turn null. The guard frees the form on early returns too, and deleting a null
    // pointer does nothing.
    QPointer<ui::TForm2> form = new ui::TForm2;
    const auto cleanup = qScopeGuard([&form] { delete form; });
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->showAbout();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QRect first = form->frameGeometry();

    // Shown again while shown: nothing moves.
    form->move(first.topLeft() + QPoint(7, 9));
    const QRect moved = form->frameGeometry();
    form->showAbout();
    QCOMPARE(form->frameGeometry(), moved);

    // Clicks on the photograph and a label do nothing.
    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("JvThumbImage1")), Qt::LeftButton);
    QTest::mouseDClick(form->findChild<QWidget *>(QStringLiteral("RzLabel1")), Qt::LeftButton);
    QVERIFY(form->isVisible());

    // close() returns false when the close event is refused, so the hiding is the form's own
    // doing.
    QVERIFY(!form->close());
    QVERIFY(form);
    QVERIFY(form->isHidden());

    // Resized while hidden: showing it again must neither centre it anew nor restore the design
    // size.
    form->resize(600, 540);
    const QRect resized = form->frameGeometry();
    form->showAbout();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->frameGeometry(), resized);

    QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("XPButton1")), Qt::LeftButton);
    QVERIFY(form);
    QVERIFY(form->isHidden());
    form->showAbout();
    QCOMPARE(form->frameGeometry(), resized);
}

void TestAboutWindow::keysOnTheCloseButton_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("hides");

    QTest::newRow("Enter") << Qt::Key_Return << true;
    QTest::newRow("Space") << Qt::Key_Space << true;
    // Esc leaves the window open, unlike in a QDialog.
    QTest::newRow("Esc") << Qt::Key_Escape << false;
}

void TestAboutWindow::keysOnTheCloseButton()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, hides);

    ui::TForm2 form;
    form.showAbout();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.findChild<QWidget *>(QStringLiteral("XPButton1")));
    QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(form.isHidden(), hides);
}

void TestAboutWindow::hidingHandsActivationToTheMainWindow()
{
    QWidget mainWindow;
    mainWindow.resize(300, 200);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));

    ui::TForm2 form;
    form.showAbout();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(mainWindow.isVisible());

    QTest::mouseClick(form.findChild<QWidget *>(QStringLiteral("XPButton1")), Qt::LeftButton);
    QVERIFY(form.isHidden());
    // Nothing in the test activates the main window again; that has to follow from the form being
    // hidden.
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
}

void TestAboutWindow::comesBackMaximised()
{
    ui::TForm2 form;
    form.showAbout();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.showMaximized();
    QTRY_VERIFY(form.isMaximized());
    form.close();
    QVERIFY(form.isHidden());

    // The maximised state must survive the hiding, so showAbout() may not force a normal window.
    form.showAbout();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.isMaximized());
}

void TestAboutWindow::showingWhileMinimisedKeepsItMinimised()
{
    ui::TForm2 form;
    form.showAbout();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect normal = form.normalGeometry();
    form.showMinimized();
    QTRY_VERIFY(form.isMinimized());

    // Unlike for a window that is merely covered, showAbout() must not bring this one up, and the
    // geometry it would be restored to stays as it was.
    form.showAbout();
    QVERIFY(form.isMinimized());
    QCOMPARE(form.normalGeometry(), normal);
}

QTEST_MAIN(TestAboutWindow)
#include "tst_about_window.moc"
