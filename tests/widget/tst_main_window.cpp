#include "lessons/error_report.h"
#include "lessons/file_run.h"
#include "ui/about_window/tform2.h"
#include "ui/common/fonts.h"
#include "ui/common/xp_button.h"
#include "ui/main_window/page_control.h"
#include "ui/main_window/tform1.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cerrno>
#include <cstring>

using ui::TForm1;
using ui::XPButton;

class TestMainWindow final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void componentsInStoredPlaces();
    void buttons_data();
    void buttons();
    void focusCycleFollowsStoredOrder_data();
    void focusCycleFollowsStoredOrder();
    void failedLaunchIsReportedAndNextOneRuns();
    void aboutIsShownWithoutModality();
    void smallClientAreaScrolls();
};

void TestMainWindow::initTestCase()
{
    ui::installFontSubstitutions();
}

void TestMainWindow::componentsInStoredPlaces()
{
    TForm1 form;
    // The stored caption lasts until the caption's first step, 50 ms into the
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

    // Stacking follows the stored order: the page control lies above the panel.
    const QObjectList &children = client->children();
    QVERIFY(children.indexOf(form.findChild<QWidget *>(QStringLiteral("XPPanel1")))
            < children.indexOf(pages));

    // At start-up the page control holds the focus, so no button shows a ring.
    QApplication::setActiveWindow(&form);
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

    QStringList reported;
    lessons::setErrorReporter([&](const QString &message) { reported.append(message); });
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
    QCOMPARE(form.FileRun1->fileName(), folder + program);
    QCOMPARE(reported, QStringList{QString::fromLocal8Bit(std::strerror(ENOENT))});
    lessons::setErrorReporter({});
}

void TestMainWindow::focusCycleFollowsStoredOrder_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("lab works") << 0
                               << QStringList{QStringLiteral("XPButton8"), QStringLiteral("XPButton9"),
                                              QStringLiteral("ur4"), QStringLiteral("ur5"),
                                              QStringLiteral("XPButton12"), QStringLiteral("XPButton1"),
                                              QStringLiteral("ur7"), QStringLiteral("XPButton2"),
                                              QStringLiteral("XPButton3"), QStringLiteral("XPButton4"),
                                              QStringLiteral("XPButton5"), QStringLiteral("XPButton7")};
    QTest::newRow("course work") << 1
                                 << QStringList{QStringLiteral("XPButton10"), QStringLiteral("XPButton11"),
                                                QStringLiteral("XPButton13")};
}

void TestMainWindow::focusCycleFollowsStoredOrder()
{
    QFETCH(int, page);
    QFETCH(QStringList, order);

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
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

void TestMainWindow::failedLaunchIsReportedAndNextOneRuns()
{
    int reports = 0;
    lessons::setErrorReporter([&](const QString &) { ++reports; });
    TForm1 form;
    form.ur10Click();
    form.ur10Click();
    QCOMPARE(reports, 2);
    QVERIFY(form.FileRun1->fileName().endsWith("Lessons/4/label.exe"));
    lessons::setErrorReporter({});
}

void TestMainWindow::aboutIsShownWithoutModality()
{
    TForm1 form;
    ui::TForm2 about;
    form.setAboutWindow(&about);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.N3Click();
    QTRY_VERIFY(about.isActiveWindow());
    QCOMPARE(about.windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());

    // Still shown but behind the main window: the menu brings it to the front.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(about.isVisible());
    form.N3Click();
    QTRY_VERIFY(about.isActiveWindow());
}

void TestMainWindow::smallClientAreaScrolls()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *scroll = form.findChild<QScrollArea *>();
    form.resize(200, 400);
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QVERIFY(scroll->horizontalScrollBar()->isVisible());
    auto *client = form.findChild<QWidget *>(QStringLiteral("ClientArea"));
    QVERIFY(client->width() >= 257);
    QVERIFY(client->height() >= 538);
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
