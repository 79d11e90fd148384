/*
 * Reads and operates the main and about windows through QAccessible interfaces, as assistive tools
 * do, and compares the answers with the widgets behind them. The tests get an interface from a
 * widget or search the tree by role and name, then check its text, state and place or trigger its
 * press action. Pressing is judged by its effect on the widget: the active page, a click signal, a
 * hidden window. The accessibility support of both windows is installed once, before the first
 * query.
 */
#include "ui/about_window/accessibility.h"
#include "ui/about_window/raised_label.h"
#include "ui/about_window/tform2.h"
#include "ui/common/fonts.h"
#include "ui/common/xp_button.h"
#include "ui/main_window/accessibility.h"
#include "ui/main_window/clock.h"
#include "ui/main_window/page_control.h"
#include "ui/main_window/tform1.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

using ui::PageControl;
using ui::TForm1;
using ui::XPButton;

namespace {

// Qt caches the interface and owns it, so callers must not delete it; it goes away with its
// object.
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Depth-first, as a screen reader's search by name and role does.
QAccessibleInterface *findByName(QAccessibleInterface *root, QAccessible::Role role, const QString &name)
{
    // Lets callers pass a query result straight in, and skips a child that has no interface.
    if (!root)
        return nullptr;
    // The root itself can match, and names must be equal in full. With several matches the first
    // in tree order wins.
    if (root->role() == role && root->text(QAccessible::Name) == name)
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface *found = findByName(root->child(i), role, name))
            return found;
    }
    return nullptr;
}

} // namespace

class TestAccessibility final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pageControlIsAListOfPageTabs();
    void pressingATabShowsItsPage();
    void lessonButtonsByCaption_data();
    void lessonButtonsByCaption();
    void lessonFoundOnItsPageAndPressed();
    void clockReadsItsTime();
    void aboutWindow();
};

void TestAccessibility::initTestCase()
{
    // Qt keeps the interface it made at an object's first query, so these calls must come before
    // accessible() is first used; the fonts go in before any form is built.
    ui::installFontSubstitutions();
    ui::installMainWindowAccessibility();
    ui::installAboutWindowAccessibility();
}

void TestAccessibility::pageControlIsAListOfPageTabs()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *control = form.findChild<PageControl *>(QStringLiteral("RzPageControl1"));
    QAccessibleInterface *list = accessible(control);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    QCOMPARE(list->childCount(), 2);

    const QStringList captions {
        QStringLiteral("Уроки к лаб. работам"), QStringLiteral("Уроки к курсовой работе")};
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface *tab = list->child(i);
        QVERIFY(tab);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), captions[i]);
        // One interface stands for a tab and its page together: its object is the page widget and
        // its children are the page's buttons, while its rectangle is that of the tab alone.
        QCOMPARE(tab->object(), control->page(i));
        QCOMPARE(list->indexOfChild(tab), i);
        QCOMPARE(tab->parent()->object(), control);
        // The second page is shown at start-up; the first one's tab is on screen all the same.
        QCOMPARE(bool(tab->state().selected), i == 1);
        QVERIFY(tab->state().selectable);
        QVERIFY(!tab->state().invisible);
        // Accessible rectangles are in screen coordinates, so the tab's corner is mapped from the
        // control first.
        QCOMPARE(tab->rect(),
            QRect(control->mapToGlobal(control->tabRect(i).topLeft()), control->tabRect(i).size()));
        // Hit testing must lead back to the very same interface: the centre of a tab's rectangle
        // finds that tab, also when its page is hidden.
        QCOMPARE(list->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
        QVERIFY(tab->actionInterface());
        QCOMPARE(
            tab->actionInterface()->actionNames(), QStringList {QAccessibleActionInterface::pressAction()});
    }
    // Each tab holds its page's buttons, those of the hidden page marked invisible.
    QCOMPARE(list->child(0)->childCount(), 12);
    QCOMPARE(list->child(1)->childCount(), 3);
    QVERIFY(list->child(0)->child(0)->state().invisible);
    QVERIFY(!list->child(1)->child(0)->state().invisible);

    // A point on the page area leads through the shown page to the button under it.
    auto *shownButton = control->page(1)->findChildren<XPButton *>().constFirst();
    // childAt() takes screen coordinates too. The point lies outside the page interface's own
    // rectangle, which covers the tab, so the control has to look at the shown page's area as
    // well.
    const QPoint onButton = shownButton->mapToGlobal(shownButton->rect().center());
    QAccessibleInterface *page = list->childAt(onButton.x(), onButton.y());
    QVERIFY(page);
    QCOMPARE(page->object(), control->page(1));
    QCOMPARE(page->childAt(onButton.x(), onButton.y())->object(), shownButton);
}

void TestAccessibility::pressingATabShowsItsPage()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *control = form.findChild<PageControl *>(QStringLiteral("RzPageControl1"));
    QAccessibleInterface *list = accessible(control);
    // Both interfaces are fetched before the switch and used after it: they stay valid, and
    // state() must report the present page, not the one at the time of the query.
    QAccessibleInterface *first = list->child(0);
    QAccessibleInterface *second = list->child(1);

    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(control->activePageIndex(), 0);
    QVERIFY(first->state().selected);
    QVERIFY(!second->state().selected);
    QVERIFY(!first->child(0)->state().invisible);

    // Pressing the selected tab changes nothing.
    QSignalSpy changed(control, &PageControl::activePageChanged);
    // The spy was set up after the first press, so a count of 0 speaks for this second press
    // alone.
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(control->activePageIndex(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestAccessibility::lessonButtonsByCaption_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addRow("lab works") << QStringLiteral("TabSheet1");
    QTest::addRow("course work") << QStringLiteral("TabSheet2");
}

void TestAccessibility::lessonButtonsByCaption()
{
    QFETCH(QString, sheet);
    TForm1 form;
    const QList<XPButton *> buttons = form.findChild<QWidget *>(sheet)->findChildren<XPButton *>();
    // Without this check the loop below would pass on a page where no buttons were found.
    QVERIFY(!buttons.isEmpty());
    for (XPButton *button : buttons) {
        QAccessibleInterface *iface = accessible(button);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), button->text());
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
}

void TestAccessibility::lessonFoundOnItsPageAndPressed()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAccessibleInterface *tab
        = findByName(accessible(&form), QAccessible::PageTab, QStringLiteral("Уроки к лаб. работам"));
    QVERIFY(tab);
    // The main window starts on the other page, so the tab has to be pressed before its lesson can
    // count as visible.
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    // Searching below the tab instead of the whole form also proves that the button belongs to
    // this page.
    QAccessibleInterface *lesson = findByName(tab, QAccessible::Button, QStringLiteral("Урок 4"));
    QVERIFY(lesson);
    auto *button = qobject_cast<XPButton *>(lesson->object());
    QCOMPARE(button->objectName(), QStringLiteral("ur4"));
    QVERIFY(!lesson->state().invisible);

    // The lesson itself is not started here: only the click is counted.
    QObject::disconnect(button, nullptr, &form, nullptr);
    QSignalSpy clicked(button, &XPButton::clicked);
    lesson->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The button answers the press action through later events, so the click is waited for,
    // whereas pressing a tab takes effect at once.
    QTRY_COMPARE(clicked.count(), 1);
    // A second click would follow the first within the press's own 100 ms
    // animation; twice that is watched. A busy machine may delay it past the
    // watch, which lets a fault pass once but never fails a good build.
    QTest::qWait(200);
    QCOMPARE(clicked.count(), 1);
}

void TestAccessibility::clockReadsItsTime()
{
    ui::Clock clock;
    QTime now(9, 5, 7);
    // The lambda holds now by reference, so changing the variable changes what the next tick
    // reads. The time stands still in between, and the test does not depend on the real clock.
    clock.setTimeSource([&now] { return now; });
    clock.tick();
    clock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clock));

    QAccessibleInterface *iface = accessible(&clock);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::StaticText);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("09:05:07"));

    // The name follows the shown time; that assistive tools hear of each new one
    // is seen through the desktop's bus (tests/e2e/test_atspi.py).
    now = QTime(9, 5, 8);
    // The same interface is asked again, so its name has to be read from the clock at each call
    // and not stored when the interface was made.
    clock.tick();
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("09:05:08"));
}

void TestAccessibility::aboutWindow()
{
    ui::TForm2 form;
    form.showAbout();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(accessible(&form)->role(), QAccessible::Window);
    QCOMPARE(accessible(&form)->text(QAccessible::Name), QStringLiteral("О программе"));

    QAccessibleInterface *title = accessible(form.findChild<QWidget *>(QStringLiteral("RzLabel1")));
    QCOMPARE(title->role(), QAccessible::StaticText);
    // The caption's carriage return reaches the reader as a line feed; the space before it is
    // kept.
    QCOMPARE(title->text(QAccessible::Name), QStringLiteral("Видеолекции по дисциплине \n\"Велтоника\""));
    const QString author
        = accessible(form.findChild<QWidget *>(QStringLiteral("RzLabel2")))->text(QAccessible::Name);
    // Three lines make two breaks. The text is compared up to the start of the address, and no
    // carriage return may be left anywhere in it.
    QCOMPARE(author.count(u'\n'), 2);
    QVERIFY(author.startsWith(
        QStringLiteral("Автор к.т.н., доцент кафедры \"КСиМД\" \nТальмирова Р.Д.,\ne-mail: ")));
    QVERIFY(!author.contains(u'\r'));

    QAccessibleInterface *close
        = findByName(accessible(&form), QAccessible::Button, QStringLiteral("Закрыть"));
    QVERIFY(close);
    // The button found by its spoken name must be the one the window closes with; pressing it then
    // hides the form, after a wait as with the lesson button.
    QCOMPARE(close->object(), form.findChild<QObject *>(QStringLiteral("XPButton1")));
    close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(form.isHidden());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
