#include "lessons/file_run.h"
#include "tests/support/reported_errors.h"
#include "ui/common/fonts.h"
#include "ui/common/xp_button.h"
#include "ui/main_window/background.h"
#include "ui/main_window/lesson_buttons.h"
#include "ui/main_window/page_control.h"
#include "ui/main_window/tform1.h"

#include <QAction>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <thread>

using ui::TForm1;
using ui::XPButton;

class TestMainWindow final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void componentsInTheirPlaces();
    void buttons_data();
    void buttons();
    void focusCycleFollowsCreationOrder_data();
    void focusCycleFollowsCreationOrder();
    void onlyLeftPressMovesFocus();
    void failedLaunchIsReportedAndNextOneRuns();
    void aboutIsRequestedByItsMenuItem();
    void smallClientAreaScrolls();
    void barsKeepToShownEdges_data();
    void barsKeepToShownEdges();
    void showsWhatStartupHandsIt_data();
    void showsWhatStartupHandsIt();
};

namespace {

// Resizes the window until the part of the client area on screen is `size`:
// the scroll bars that come and go take their room from it.
bool showClientArea(TForm1 &form, QScrollArea &scroll, QSize size)
{
    for (int attempt = 0; attempt < 4 && scroll.viewport()->size() != size; ++attempt) {
        form.resize(form.size() + size - scroll.viewport()->size());
        QCoreApplication::processEvents();
    }
    return scroll.viewport()->size() == size;
}

// A bar as it should look on screen at `place`: its own pixels, with the page
// control's drawn over them where the two meet.
QImage barUnderPages(QWidget *bar, const QRect &place, QWidget *pages, const QRect &pagesPlace)
{
    QImage expected = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&expected);
    painter.drawImage(pagesPlace.topLeft() - place.topLeft(), pages->grab().toImage());
    return expected;
}

} // namespace

void TestMainWindow::initTestCase()
{
    ui::installFontSubstitutions();
}

void TestMainWindow::componentsInTheirPlaces()
{
    TForm1 form;
    // The initial caption lasts until the caption's first step, 50 ms into the
    // event loop: read it before the loop runs, as waiting for the window may
    // take longer than that on a loaded machine.
    QCOMPARE(form.windowTitle(), QStringLiteral("ВИДЕОЛЕКЦИИ ПО ДИСЦИПЛИНЕ \"ВЕЛТ\", А"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    auto *client = form.findChild<QWidget *>(QStringLiteral("ClientArea"));
    QVERIFY(client);
    QCOMPARE(client->size(), TForm1::kClientSize);
    auto *pages = form.findChild<ui::PageControl *>(QStringLiteral("RzPageControl1"));
    QVERIFY(pages);
    QCOMPARE(pages->geometry(), QRect(12, 32, 245, 473));
    QCOMPARE(pages->activePage()->objectName(), QStringLiteral("TabSheet2"));
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("RzToolbar1"))->geometry(), QRect(0, 0, 1440, 29));
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("XPPanel1"))->geometry(), QRect(0, 787, 1440, 33));
    QCOMPARE(form.findChild<QWidget *>(QStringLiteral("JvClock1"))->geometry(), QRect(0, 0, 241, 33));

    // Stacking follows the creation order: the page control lies above the panel.
    const QObjectList &children = client->children();
    QVERIFY(
        children.indexOf(form.findChild<QWidget *>(QStringLiteral("XPPanel1"))) < children.indexOf(pages));

    // At start-up the page control holds the focus, so no button shows a ring.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_COMPARE(QApplication::focusWidget(), pages);
}

void TestMainWindow::buttons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QByteArray>("program");

    auto row = [](const char *button, const char *sheet, const char16_t *caption, QRect rect,
                   const char *program) {
        QTest::newRow(button) << QString::fromLatin1(button) << QString::fromLatin1(sheet)
                              << QString::fromUtf16(caption) << rect << QByteArray(program);
    };
    row("XPButton1", "TabSheet1", u"Урок 1", {16, 8, 177, 35}, "Lessons/1/kalk.exe");
    row("XPButton8", "TabSheet1", u"Урок 2", {16, 42, 177, 33}, "Lessons/7/radio.exe");
    row("XPButton9", "TabSheet1", u"Урок 3", {16, 74, 177, 33}, "Lessons/3/beg_str0.exe");
    row("ur4", "TabSheet1", u"Урок 4", {16, 106, 177, 33}, "Lessons/4/label.exe");
    row("ur5", "TabSheet1", u"Урок 5", {16, 138, 177, 33}, "Lessons/5/memo.exe");
    row("XPButton12", "TabSheet1", u"Урок 6", {16, 170, 177, 33}, "Lessons/6/menu.exe");
    row("ur7", "TabSheet1", u"Урок 7", {16, 202, 177, 33}, "Lessons/7/radio.exe");
    row("XPButton2", "TabSheet1", u"Урок 8", {16, 234, 177, 33}, "Lessons/8/list.exe");
    row("XPButton3", "TabSheet1", u"Урок 9", {16, 266, 177, 33}, "Lessons/9/combo.exe");
    row("XPButton4", "TabSheet1", u"Урок 10", {16, 298, 177, 33}, "Lessons/10/scroll.exe");
    row("XPButton5", "TabSheet1", u"Урок 11", {16, 330, 177, 33}, "Lessons/11/font.exe");
    row("XPButton7", "TabSheet1", u"Урок 12", {16, 362, 177, 33}, "Lessons/12/stringgrid.exe");
    row("XPButton10", "TabSheet2", u"Урок 1", {24, 24, 169, 35}, "LesKurs/bd_in_tabl.exe");
    row("XPButton11", "TabSheet2", u"Урок 2", {24, 58, 169, 33}, "LesKurs/bd_in_form.exe");
    row("XPButton13", "TabSheet2", u"Урок 3", {24, 90, 169, 33}, "LesKurs/bd_struct_sviaz.exe");
}

void TestMainWindow::buttons()
{
    QFETCH(QString, button);
    QFETCH(QString, sheet);
    QFETCH(QString, caption);
    QFETCH(QRect, rect);
    QFETCH(QByteArray, program);

    const support::ReportedErrors reported;
    TForm1 form;
    auto *b = form.findChild<XPButton *>(button);
    QVERIFY(b);
    QCOMPARE(b->parent()->objectName(), sheet);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->geometry(), rect);
    QCOMPARE(b->fontColor(), QColor(0, 0, 255));

    // The test program has no course beside it, so the launch fails with the system's text.
    b->click();
    const QByteArray folder = QCoreApplication::applicationDirPath().toLocal8Bit() + '/';
    QCOMPARE(form.findChild<lessons::FileRun *>(QStringLiteral("FileRun1"))->fileName(), folder + program);
    QCOMPARE(reported.messages(), QStringList {QString::fromLocal8Bit(std::strerror(ENOENT))});

    // The row's own program, which the demo course and Wine's background start
    // read, is the one its click runs, also where a handler serves two rows.
    QCOMPARE(form.findChildren<XPButton *>(button).size(), 1);
    const QByteArray name = button.toLatin1();
    const auto row = std::ranges::find(ui::kLessonButtons, std::string_view(name), &ui::LessonButton::name);
    QVERIFY(row != ui::kLessonButtons.end());
    QCOMPARE(lessons::programFile(form.baseFolders(), row->program), folder + program);
}

void TestMainWindow::focusCycleFollowsCreationOrder_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("lab works") << 0
                               << QStringList {QStringLiteral("XPButton8"), QStringLiteral("XPButton9"),
                                      QStringLiteral("ur4"), QStringLiteral("ur5"),
                                      QStringLiteral("XPButton12"), QStringLiteral("XPButton1"),
                                      QStringLiteral("ur7"), QStringLiteral("XPButton2"),
                                      QStringLiteral("XPButton3"), QStringLiteral("XPButton4"),
                                      QStringLiteral("XPButton5"), QStringLiteral("XPButton7")};
    QTest::newRow("course work") << 1
                                 << QStringList {QStringLiteral("XPButton10"), QStringLiteral("XPButton11"),
                                        QStringLiteral("XPButton13")};
}

void TestMainWindow::focusCycleFollowsCreationOrder()
{
    QFETCH(int, page);
    QFETCH(QStringList, order);

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *pages = form.findChild<ui::PageControl *>(QStringLiteral("RzPageControl1"));
    pages->setActivePageIndex(page);
    pages->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), pages);

    for (const QString &name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pages);
}

void TestMainWindow::onlyLeftPressMovesFocus()
{
    // The left click below starts a lesson that is not there: no box for it.
    const support::ReportedErrors reported;
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *pages = form.findChild<ui::PageControl *>(QStringLiteral("RzPageControl1"));
    QTRY_COMPARE(QApplication::focusWidget(), pages);

    auto *button = form.findChild<XPButton *>(QStringLiteral("XPButton11"));
    const QPoint inside = button->rect().center();
    const auto pressOthers = [&] {
        QTest::mouseClick(button, Qt::RightButton, {}, inside);
        QTest::mouseClick(button, Qt::MiddleButton, {}, inside);
    };
    pressOthers();
    QCOMPARE(QApplication::focusWidget(), pages);
    // Nor may a widget between the button and the window take it from a sibling.
    QTest::keyClick(pages, Qt::Key_Tab);
    auto *focused = QApplication::focusWidget();
    QCOMPARE(focused->objectName(), QStringLiteral("XPButton10"));
    pressOthers();
    QCOMPARE(QApplication::focusWidget(), focused);
    QTest::mouseClick(button, Qt::LeftButton, {}, inside);
    QCOMPARE(QApplication::focusWidget(), button);
}

void TestMainWindow::failedLaunchIsReportedAndNextOneRuns()
{
    const support::ReportedErrors reported;
    TForm1 form;
    form.ur10Click();
    form.ur10Click();
    QCOMPARE(reported.messages().size(), 2);
    QVERIFY(form.findChild<lessons::FileRun *>(QStringLiteral("FileRun1"))
            ->fileName()
            .endsWith("Lessons/4/label.exe"));
}

void TestMainWindow::aboutIsRequestedByItsMenuItem()
{
    TForm1 form;
    QSignalSpy requested(&form, &TForm1::aboutRequested);
    form.findChild<QAction *>(QStringLiteral("N3"))->trigger();
    QCOMPARE(requested.count(), 1);
}

void TestMainWindow::smallClientAreaScrolls()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *scroll = form.findChild<QScrollArea *>(QStringLiteral("ScrollArea"));
    form.resize(200, 400);
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QVERIFY(scroll->horizontalScrollBar()->isVisible());
    auto *client = form.findChild<QWidget *>(QStringLiteral("ClientArea"));
    QVERIFY(client->width() >= 257);
    QVERIFY(client->height() >= 538);
}

void TestMainWindow::barsKeepToShownEdges_data()
{
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("toEnd");
    QTest::addColumn<QPoint>("scrolled");
    QTest::addColumn<bool>("pagesOverPanel");

    QTest::newRow("1024 x 700") << QSize(1024, 700) << false << QPoint(0, 0) << false;
    QTest::newRow("640 x 441, top") << QSize(640, 441) << false << QPoint(0, 0) << true;
    QTest::newRow("640 x 441, bottom") << QSize(640, 441) << true << QPoint(0, 97) << false;
    QTest::newRow("400 x 300, top") << QSize(400, 300) << false << QPoint(0, 0) << true;
    QTest::newRow("400 x 300, bottom") << QSize(400, 300) << true << QPoint(0, 238) << false;
    QTest::newRow("250 x 300, top left") << QSize(250, 300) << false << QPoint(0, 0) << true;
    QTest::newRow("250 x 300, bottom right") << QSize(250, 300) << true << QPoint(7, 238) << false;
}

void TestMainWindow::barsKeepToShownEdges()
{
    QFETCH(QSize, shown);
    QFETCH(bool, toEnd);
    QFETCH(QPoint, scrolled);
    QFETCH(bool, pagesOverPanel);

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *scroll = form.findChild<QScrollArea *>(QStringLiteral("ScrollArea"));
    // Arrive from a little taller, as when the bottom edge is dragged up: below
    // the scroll range's height the client area itself then keeps its size.
    QVERIFY(showClientArea(form, *scroll, shown + QSize(0, 20)));
    QVERIFY(showClientArea(form, *scroll, shown));
    QCOMPARE(scroll->horizontalScrollBar()->isVisible(), shown.width() < 257);
    QCOMPARE(scroll->verticalScrollBar()->isVisible(), shown.height() < 538);
    if (toEnd) {
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }

    // The background spans the scroll range and moves with it.
    auto *client = form.findChild<QWidget *>(QStringLiteral("ClientArea"));
    QCOMPARE(client->geometry(), QRect(-scrolled, shown.expandedTo(QSize(257, 538))));

    // Places on screen, in the client area's coordinates as the window shows it.
    auto *toolbar = form.findChild<QWidget *>(QStringLiteral("RzToolbar1"));
    auto *panel = form.findChild<QWidget *>(QStringLiteral("XPPanel1"));
    auto *clock = form.findChild<QWidget *>(QStringLiteral("JvClock1"));
    auto *pages = form.findChild<QWidget *>(QStringLiteral("RzPageControl1"));
    const auto onScreen
        = [&](QWidget *w) { return QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()); };
    const int w = shown.width();
    const int h = shown.height();
    QCOMPARE(onScreen(toolbar), QRect(0, 0, w, 29));
    QCOMPARE(onScreen(panel), QRect(0, h - 33, w, 33));
    QCOMPARE(onScreen(clock), QRect(0, h - 33, 241, 33));
    QCOMPARE(onScreen(pages), QRect(QPoint(12, 32) - scrolled, QSize(245, 473)));
    QCOMPARE(onScreen(pages).intersects(onScreen(panel)), pagesOverPanel);

    // The page control lies above both bars, and the panel's outline shows
    // where neither the clock nor the page control covers it.
    const QImage screen = scroll->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.copy(onScreen(panel)), barUnderPages(panel, onScreen(panel), pages, onScreen(pages)));
    QCOMPARE(
        screen.copy(onScreen(toolbar)), barUnderPages(toolbar, onScreen(toolbar), pages, onScreen(pages)));
    const QColor outline(215, 216, 184);
    for (const QPoint p : {QPoint(w - 6, h - 33), QPoint(w - 6, h - 1), QPoint(w - 1, h - 17)}) {
        if (!onScreen(pages).contains(p))
            QCOMPARE(screen.pixelColor(p), outline);
    }
}

void TestMainWindow::showsWhatStartupHandsIt_data()
{
    QTest::addColumn<bool>("withStretch");
    QTest::newRow("a photograph decoded ahead") << false;
    QTest::newRow("the stretch to keep") << true;
}

void TestMainWindow::showsWhatStartupHandsIt()
{
    QFETCH(bool, withStretch);
    // Plain colours, so that work redone on the GUI thread, which gives the
    // compiled-in photograph's pixels, is told from what was handed over.
    const QColor photoColor(0, 200, 0);
    const QColor stretchColor(0, 0, 200);
    QImage photo(ui::Background::kPictureSize, QImage::Format_RGB32);
    photo.fill(photoColor);
    std::promise<QImage> decoded;
    decoded.set_value(photo);
    ui::StartupHandover handover;
    if (!withStretch)
        handover.photo = decoded.get_future().share();
    int stretches = 0;
    std::thread::id stretchedOn;
    if (withStretch) {
        handover.stretch = [&](QSize pixels) {
            ++stretches;
            return std::async(std::launch::async, [&stretchedOn, pixels, stretchColor] {
                stretchedOn = std::this_thread::get_id();
                QImage stretched(pixels, QImage::Format_RGB32);
                stretched.fill(stretchColor);
                return stretched;
            });
        };
    }

    TForm1 form;
    QWidget *firstFrame = form.showAtStart(std::move(handover));
    QCOMPARE(firstFrame, form.findChild<QWidget *>(QStringLiteral("ClientArea")));
    QVERIFY(form.isMaximized());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QPoint centre = ui::Background::placement(firstFrame->rect()).center();
    // The stretch, asked for at the first paint, is taken by a paint once it is done.
    QTRY_COMPARE(firstFrame->grab().toImage().pixelColor(centre), withStretch ? stretchColor : photoColor);
    QCOMPARE(stretches, withStretch ? 1 : 0);
    if (withStretch)
        QVERIFY(stretchedOn != std::thread::id() && stretchedOn != std::this_thread::get_id());
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
