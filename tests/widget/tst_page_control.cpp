#include "tests/support/near_color.h"
#include "ui/common/fonts.h"
#include "ui/common/system_colors.h"
#include "ui/common/xp_button.h"
#include "ui/main_window/page_control.h"

#include <QApplication>
#include <QImage>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using support::near;
using ui::PageControl;
using ui::TabSheet;
using ui::XPButton;

namespace {

constexpr QColor kPageColor(247, 246, 245);
constexpr QColor kOutlineColor(145, 155, 156);
constexpr QColor kBarColor(240, 155, 20);
constexpr QRect kControlRect(12, 32, 245, 473);
// Distinct from each other so that the gradient shows its direction.
constexpr QColor kWindowColor(255, 255, 255);
constexpr QColor kBtnFaceColor(200, 210, 220);

// Antialiased edges and gradient steps may differ by a little.
constexpr int kTolerance = 3;

// A window holding the control as the main window places it, with lesson buttons
// on its pages and one more button outside.
struct Fixture {
    QWidget window;
    PageControl *control = nullptr;
    XPButton *outside = nullptr;
    QList<QList<XPButton *>> buttons; // per page, in focus order

    explicit Fixture(const QStringList &captions)
    {
        window.resize(300, 540);
        outside = new XPButton(QStringLiteral("outside"), &window);
        outside->setGeometry(12, 4, 100, 24);
        control = new PageControl(&window);
        control->setGeometry(kControlRect);
        control->setFont(ui::designFont(u"Monotype Corsiva", 19, true, true));
        for (const QString &caption : captions)
            control->addPage(new TabSheet(caption));
        // Buttons come after all pages, so the focus chain does not run page by page.
        for (int i = 0; i < control->count(); ++i) {
            buttons.append(QList<XPButton *>());
            // Created (and so focused) in an order other than top to bottom, as on the first page.
            for (int top : {42, 74, 8}) {
                auto *button = new XPButton(QStringLiteral("Урок"), control->page(i));
                button->setGeometry(16, top, 177, 33);
                buttons.last().append(button);
            }
        }
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QImage grab() const { return control->grab().toImage(); }

    // A row of tab i's straight part just above its caption, clear of the neighbouring tabs.
    int plainRow(int i) const { return control->captionRect(i).top() - 3; }

    void moveTo(QPoint inControl)
    {
        QTest::mouseMove(window.windowHandle(), control->mapTo(&window, inControl));
    }
};

const QStringList kCaptions {
    QStringLiteral("Уроки к лаб. работам"), QStringLiteral("Уроки к курсовой работе")};

// The selected tab's caption and its dotted rectangle as drawn: the ink where the
// tab differs from the page colour without the focus, the dots where the focus
// changes it.
struct FocusLook {
    QRect ink;
    QRect solidInk; // pixels at least half covered
    QRect dots;
    QRect focusRect;
};

FocusLook focusLook(const QFont &font, int page)
{
    Fixture f(kCaptions);
    f.control->setFont(font);
    f.control->setActivePageIndex(page);
    if (!f.show())
        return {};
    f.outside->setFocus();
    const QImage unfocused = f.grab();
    f.control->setFocus(Qt::TabFocusReason);
    const QImage focused = f.grab();

    // The straight part of the tab right of its bar, a little beyond the caption's ends.
    const QRect tab = f.control->tabRect(page);
    const QRect caption = f.control->captionRect(page);
    const QRect area(QPoint(tab.left() + 5, caption.top() - 4), QPoint(tab.right(), caption.bottom() + 4));
    FocusLook look;
    look.focusRect = f.control->focusRect(page);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (unfocused.pixelColor(x, y) != kPageColor)
                look.ink |= QRect(x, y, 1, 1);
            if (qGray(unfocused.pixel(x, y)) < 128)
                look.solidInk |= QRect(x, y, 1, 1);
            if (focused.pixel(x, y) != unfocused.pixel(x, y))
                look.dots |= QRect(x, y, 1, 1);
        }
    }
    return look;
}

// Pixels between the ink and the dots on each side.
QMargins gaps(const FocusLook &look)
{
    return QMargins(look.ink.left() - look.dots.left() - 1, look.ink.top() - look.dots.top() - 1,
        look.dots.right() - look.ink.right() - 1, look.dots.bottom() - look.ink.bottom() - 1);
}

} // namespace

class TestPageControl final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void tabRectFor_data();
    void tabRectFor();
    void tabShapeContains_data();
    void tabShapeContains();
    void tabsStandBottomUpOverlapping();

    void selectedTabRunsIntoPage();
    void unselectedTabGradientAndOutline();
    void focusRectAroundSelectedCaption();
    void focusRectKeepsItsGapAroundBoldCaption_data();
    void focusRectKeepsItsGapAroundBoldCaption();
    void lookFollowsPaletteAndSize();
    void lookDrawnAheadIsTheCurrentOne();
    void hotTabShowsBarUntilPointerLeaves_data();
    void hotTabShowsBarUntilPointerLeaves();

    void keysSwitchPages_data();
    void keysSwitchPages();
    void ctrlTabFromButtonInsidePage_data();
    void ctrlTabFromButtonInsidePage();
    void mousePressOnTab_data();
    void mousePressOnTab();
};

void TestPageControl::initTestCase()
{
    ui::installFontSubstitutions();
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, kWindowColor);
    palette.setColor(QPalette::Button, kBtnFaceColor);
    QApplication::setPalette(palette);
}

void TestPageControl::tabRectFor_data()
{
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("expected");

    // Each tab starts 10 px before the end of the one below it.
    QTest::newRow("lowest ends on last row") << QList<int> {100, 120} << 473 << 0 << QRect(0, 373, 29, 100);
    QTest::newRow("second overlaps the first") << QList<int> {100, 120} << 473 << 1 << QRect(0, 263, 29, 120);
    QTest::newRow("third") << QList<int> {50, 60, 70} << 200 << 2 << QRect(0, 40, 29, 70);
}

void TestPageControl::tabRectFor()
{
    QFETCH(QList<int>, lengths);
    QFETCH(int, height);
    QFETCH(int, index);
    QFETCH(QRect, expected);
    QCOMPARE(PageControl::tabRectFor(index, lengths, height), expected);
}

void TestPageControl::tabShapeContains_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("inside");

    // Tab (0,100)-(28,299): slant from (0,128) up to (28,100), lower outer corner cut by 2.
    QTest::newRow("middle") << QPoint(14, 200) << true;
    QTest::newRow("lower outer corner, cut") << QPoint(1, 299) << false;
    QTest::newRow("beside the cut") << QPoint(2, 299) << true;
    QTest::newRow("lower inner corner") << QPoint(28, 299) << true;
    QTest::newRow("top of the slant") << QPoint(28, 100) << true;
    QTest::newRow("left of the slant") << QPoint(27, 100) << false;
    QTest::newRow("on the slant") << QPoint(10, 118) << true;
    QTest::newRow("above the slant") << QPoint(10, 117) << false;
    QTest::newRow("foot of the slant") << QPoint(0, 128) << true;
    QTest::newRow("below the tab") << QPoint(14, 300) << false;
}

void TestPageControl::tabShapeContains()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, inside);
    QCOMPARE(PageControl::tabShapeContains(QRect(0, 100, 29, 200), pos), inside);
}

void TestPageControl::tabsStandBottomUpOverlapping()
{
    Fixture f(kCaptions);
    const QFontMetrics metrics(f.control->font());
    const QRect lower = f.control->tabRect(0);
    const QRect upper = f.control->tabRect(1);

    for (int i : {0, 1}) {
        const QRect tab = f.control->tabRect(i);
        QCOMPARE(tab.left(), 0);
        QCOMPARE(tab.width(), 29);
        QCOMPARE(tab.height(), PageControl::tabLengthFor(metrics.horizontalAdvance(kCaptions.at(i))));
        QVERIFY(tab.contains(f.control->captionRect(i)));
    }
    QCOMPARE(lower.bottom(), 472);
    QCOMPARE(upper.bottom(), lower.top() + 9);
    QVERIFY(upper.top() > 0);
    QCOMPARE(f.control->pageArea(), QRect(30, 1, 214, 471));
    QCOMPARE(f.control->page(0)->geometry(), QRect(30, 1, 214, 471));

    // Where both tabs lie, the one drawn on top is hit: the selected one, else the lower one.
    const QPoint shared(26, lower.top() + 5);
    QCOMPARE(f.control->tabAt(shared), 0);
    QCOMPARE(f.control->tabAt(QPoint(10, lower.top() + 5)), 1); // beside the lower tab's slant
    f.control->setActivePageIndex(1);
    QCOMPARE(f.control->tabAt(shared), 1);
    QCOMPARE(f.control->tabAt(QPoint(14, upper.top() - 1)), -1);
}

void TestPageControl::selectedTabRunsIntoPage()
{
    Fixture f(kCaptions);
    f.control->setActivePageIndex(1);
    QVERIFY(f.show());

    for (int selected : {1, 0}) {
        QTest::mousePress(f.control, Qt::LeftButton, {}, f.control->captionRect(selected).center());
        QCOMPARE(f.control->activePageIndex(), selected);
        const int other = 1 - selected;
        const QImage image = f.grab();
        const int row = f.plainRow(selected);
        const int otherRow = f.plainRow(other);

        QCOMPARE(image.pixelColor(2, row), kBarColor);
        QCOMPARE(image.pixelColor(27, row), kPageColor);
        // The frame is open beside the selected tab and closed beside the other.
        QCOMPARE(image.pixelColor(29, row), kPageColor);
        QCOMPARE(image.pixelColor(29, otherRow), kOutlineColor);
        QCOMPARE(image.pixelColor(244, row), kOutlineColor);
        QCOMPARE(image.pixelColor(100, 0), kOutlineColor);
        QCOMPARE(image.pixelColor(100, 472), kOutlineColor);
        QVERIFY(image.pixelColor(2, otherRow) != kBarColor);
    }
}

void TestPageControl::unselectedTabGradientAndOutline()
{
    Fixture f(kCaptions);
    f.control->setActivePageIndex(1);
    QVERIFY(f.show());
    const QImage image = f.grab();
    const QRect tab = f.control->tabRect(0);
    const int row = f.plainRow(0);

    QVERIFY2(near(image.pixelColor(1, row), kWindowColor, kTolerance),
        qPrintable(image.pixelColor(1, row).name()));
    QVERIFY2(near(image.pixelColor(27, row), kBtnFaceColor, kTolerance),
        qPrintable(image.pixelColor(27, row).name()));
    QCOMPARE(image.pixelColor(0, row), kOutlineColor);
    QCOMPARE(image.pixelColor(14, tab.bottom()), kOutlineColor);
    QCOMPARE(image.pixelColor(8, tab.top() + 20), kOutlineColor); // on the slant
    QCOMPARE(image.pixelColor(7, tab.top() + 20), kBtnFaceColor); // strip beside it
    QCOMPARE(image.pixelColor(0, tab.bottom()), kBtnFaceColor); // cut corner
    QCOMPARE(image.pixelColor(14, 5), kBtnFaceColor); // above the tabs
}

// The look is drawn once and reused until something it shows changes.
void TestPageControl::lookDrawnAheadIsTheCurrentOne()
{
    Fixture reference(kCaptions);
    QVERIFY(reference.show());
    reference.outside->setFocus();
    const QImage first = reference.grab();
    reference.control->setFocus(Qt::TabFocusReason);
    const QImage firstFocused = reference.grab();
    QVERIFY(first != firstFocused);
    reference.outside->setFocus();
    reference.control->setActivePageIndex(1);
    const QImage second = reference.grab();
    QVERIFY(first != second);

    Fixture f(kCaptions);
    QVERIFY(f.show());
    f.outside->setFocus();
    f.control->prepareLook();
    QCOMPARE(f.grab(), first);
    // The window's activation often comes between the look drawn ahead and its paint.
    f.control->prepareLook();
    f.control->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.grab(), firstFocused);
    f.outside->setFocus();
    QCOMPARE(f.grab(), first);
    // Drawn ahead, then out of date before the paint: the paint draws anew.
    f.control->setActivePageIndex(1);
    f.control->prepareLook();
    f.control->setActivePageIndex(0);
    QCOMPARE(f.grab(), first);
    f.control->prepareLook();
    f.control->setActivePageIndex(1);
    QCOMPARE(f.grab(), second);
}

void TestPageControl::lookFollowsPaletteAndSize()
{
    Fixture f(kCaptions);
    f.control->setActivePageIndex(1);
    QVERIFY(f.show());
    const QImage before = f.grab();
    const int row = f.plainRow(0);

    const QPalette original = f.control->palette();
    QPalette palette = original;
    palette.setColor(QPalette::Button, QColor(90, 100, 110));
    f.control->setPalette(palette);
    QCOMPARE(f.grab().pixelColor(14, 5), QColor(90, 100, 110)); // the strip above the tabs
    QVERIFY(near(f.grab().pixelColor(27, row), QColor(90, 100, 110), kTolerance));
    f.control->setPalette(original);
    QCOMPARE(f.grab(), before);

    // Shorter: the tabs keep to the lower end, the page fills what is left.
    f.control->resize(kControlRect.width() - 20, kControlRect.height() - 100);
    const QImage shorter = f.grab();
    QCOMPARE(shorter.size(), kControlRect.size() - QSize(20, 100));
    const QRect tab = f.control->tabRect(0);
    QCOMPARE(tab.bottom(), shorter.height() - 1);
    QCOMPARE(shorter.pixelColor(14, tab.bottom()), kOutlineColor);
    QCOMPARE(shorter.pixelColor(shorter.width() - 1, 5), kOutlineColor); // the frame's new right side
    f.control->resize(kControlRect.size());
    QCOMPARE(f.grab(), before);
}

void TestPageControl::focusRectAroundSelectedCaption()
{
    Fixture f(kCaptions);
    f.control->setActivePageIndex(1);
    QVERIFY(f.show());
    const QRect caption = f.control->focusRect(1);
    QVERIFY(caption.contains(f.control->captionRect(1)));
    const QColor text = ui::sysColor(ui::SysColor::BtnText);
    // The dots sit on pixels whose coordinates add up to an even number.
    const QPoint dot(caption.left() + (caption.left() + caption.top()) % 2, caption.top());
    const QPoint gap = dot + QPoint(1, 0);

    f.outside->setFocus();
    QVERIFY(f.grab().pixelColor(dot) != text);

    f.control->setFocus(Qt::TabFocusReason);
    const QImage focused = f.grab();
    QCOMPARE(focused.pixelColor(dot), text);
    QVERIFY(focused.pixelColor(gap) != text);
    QCOMPARE(focused.pixelColor(caption.bottomRight() - QPoint((caption.right() + caption.bottom()) % 2, 0)),
        text);
}

void TestPageControl::focusRectKeepsItsGapAroundBoldCaption_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("lower tab") << 0;
    QTest::newRow("upper tab") << 1;
}

// The tab captions are bold in a face without a bold member, so their strokes are
// widened; the dots keep the distance they had from the plain caption's ink.
void TestPageControl::focusRectKeepsItsGapAroundBoldCaption()
{
    QFETCH(int, page);
    const FocusLook plain = focusLook(ui::designFont(u"Monotype Corsiva", 19, false, true), page);
    const FocusLook bold = focusLook(ui::designFont(u"Monotype Corsiva", 19, true, true), page);
    auto corners = [](const QRect &r) {
        return QStringLiteral("(%1, %2)-(%3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    };
    for (const FocusLook *each : {&plain, &bold}) {
        const FocusLook &look = *each;
        QVERIFY(!look.ink.isEmpty());
        QCOMPARE(look.dots, look.focusRect);
        QVERIFY2(look.dots.adjusted(1, 1, -1, -1).contains(look.solidInk),
            qPrintable(QStringLiteral("the %1 caption's ink %2 reaches the dots %3")
                    .arg(each == &bold ? u"bold" : u"plain", corners(look.solidInk), corners(look.dots))));
    }
    QVERIFY2(bold.ink.width() > plain.ink.width(), "the bold caption is not emboldened");

    // Turned upwards: the text's end is the top, its descenders reach to the right.
    const QMargins before = gaps(plain);
    const QMargins after = gaps(bold);
    const struct {
        const char *side;
        int plain;
        int bold;
    } sides[] = {
        {"left (the letters' tops)", before.left(), after.left()},
        {"top (the caption's end)", before.top(), after.top()},
        {"right (the descenders)", before.right(), after.right()},
        {"bottom (the caption's start)", before.bottom(), after.bottom()},
    };
    for (const auto &side : sides) {
        // The stroke reaches less than a pixel further; so may the dots, no more.
        QVERIFY2(side.bold >= side.plain && side.bold <= side.plain + 1,
            qPrintable(QStringLiteral("%1 px between the bold caption's ink and the dots on the %2, %3 px "
                                      "around the plain caption")
                    .arg(side.bold)
                    .arg(QLatin1StringView(side.side))
                    .arg(side.plain)));
    }
}

void TestPageControl::hotTabShowsBarUntilPointerLeaves_data()
{
    QTest::addColumn<QPoint>("away");
    QTest::newRow("out of the control") << QPoint(-6, -6);
    QTest::newRow("into the page") << QPoint(120, 300);
}

void TestPageControl::hotTabShowsBarUntilPointerLeaves()
{
    QFETCH(QPoint, away);
    Fixture f(kCaptions);
    f.control->setActivePageIndex(1);
    QVERIFY(f.show());
    const int row = f.plainRow(0);

    f.moveTo(QPoint(14, row));
    QTRY_COMPARE(f.control->hotTabIndex(), 0);
    QCOMPARE(f.grab().pixelColor(2, row), kBarColor);

    f.moveTo(away);
    QTRY_COMPARE(f.control->hotTabIndex(), -1);
    QVERIFY(near(f.grab().pixelColor(2, row), kWindowColor, 12));
    QCOMPARE(f.grab().pixelColor(2, f.plainRow(1)), kBarColor);
}

void TestPageControl::keysSwitchPages_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("expected");

    const Qt::KeyboardModifiers none;
    QTest::newRow("Up: tab above") << 0 << int(Qt::Key_Up) << none << 1;
    QTest::newRow("Left: tab above") << 1 << int(Qt::Key_Left) << none << 2;
    QTest::newRow("Up wraps to lowest") << 2 << int(Qt::Key_Up) << none << 0;
    QTest::newRow("Down: tab below") << 2 << int(Qt::Key_Down) << none << 1;
    QTest::newRow("Right: tab below") << 1 << int(Qt::Key_Right) << none << 0;
    QTest::newRow("Down wraps to highest") << 0 << int(Qt::Key_Down) << none << 2;
    QTest::newRow("Home: highest") << 0 << int(Qt::Key_Home) << none << 2;
    QTest::newRow("End: lowest") << 2 << int(Qt::Key_End) << none << 0;
    QTest::newRow("Ctrl+Tab wraps") << 2 << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                    << 0;
    QTest::newRow("Ctrl+Shift+Tab wraps")
        << 0 << int(Qt::Key_Backtab) << (Qt::ControlModifier | Qt::ShiftModifier) << 2;
    QTest::newRow("Alt+Up ignored") << 0 << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::AltModifier) << 0;
}

void TestPageControl::keysSwitchPages()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, expected);

    Fixture f({QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три")});
    f.control->setActivePageIndex(start);
    QVERIFY(f.show());
    f.control->setFocus(Qt::TabFocusReason);
    QVERIFY(f.control->hasFocus());
    QSignalSpy changed(f.control, &PageControl::activePageChanged);

    QTest::keyClick(f.window.windowHandle(), Qt::Key(key), modifiers);

    QCOMPARE(f.control->activePageIndex(), expected);
    QCOMPARE(changed.count(), expected == start ? 0 : 1);
    for (int i = 0; i < f.control->count(); ++i)
        QCOMPARE(f.control->page(i)->isVisible(), i == expected);
    QVERIFY(f.control->hasFocus());
}

void TestPageControl::ctrlTabFromButtonInsidePage_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab) << (Qt::ControlModifier | Qt::ShiftModifier);
}

void TestPageControl::ctrlTabFromButtonInsidePage()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Fixture f(kCaptions);
    f.control->setActivePageIndex(1);
    QVERIFY(f.show());
    f.buttons[1][2]->setFocus(Qt::TabFocusReason);
    QVERIFY(f.buttons[1][2]->hasFocus());
    // A window shortcut on the same keys must not take them from the pages.
    QShortcut shortcut(QKeySequence(int(modifiers) | key), &f.window);
    QSignalSpy stolen(&shortcut, &QShortcut::activated);

    QTest::keyClick(f.window.windowHandle(), Qt::Key(key), modifiers);

    QCOMPARE(stolen.count(), 0);
    QCOMPARE(f.control->activePageIndex(), 0);
    QVERIFY(!f.control->page(1)->isVisible());
    QCOMPARE(QApplication::focusWidget(), f.buttons[0][0]);
}

void TestPageControl::mousePressOnTab_data()
{
    QTest::addColumn<QString>("focusBefore"); // "outside", "control" or "button" (of the shown page)
    QTest::addColumn<int>("tab");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("focusAfter"); // as above, or "new button": the first of the page now shown

    QTest::newRow("other tab keeps outside focus") << "outside" << 0 << Qt::LeftButton << "outside";
    QTest::newRow("other tab, right button") << "outside" << 0 << Qt::RightButton << "outside";
    QTest::newRow("other tab keeps control focus") << "control" << 0 << Qt::LeftButton << "control";
    QTest::newRow("other tab moves button focus") << "button" << 0 << Qt::LeftButton << "new button";
    QTest::newRow("shown tab takes focus") << "outside" << 1 << Qt::LeftButton << "control";
    QTest::newRow("shown tab takes focus from button") << "button" << 1 << Qt::MiddleButton << "control";
}

void TestPageControl::mousePressOnTab()
{
    QFETCH(QString, focusBefore);
    QFETCH(int, tab);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, focusAfter);

    Fixture f(kCaptions);
    f.control->setActivePageIndex(1);
    QVERIFY(f.show());
    auto widgetFor = [&](const QString &name) -> QWidget * {
        if (name == u"outside")
            return f.outside;
        if (name == u"control")
            return f.control;
        if (name == u"button")
            return f.buttons[1][1];
        return f.buttons[f.control->activePageIndex()][0];
    };
    widgetFor(focusBefore)->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), widgetFor(focusBefore));

    QTest::mousePress(f.control, button, {}, f.control->captionRect(tab).center());

    QCOMPARE(f.control->activePageIndex(), tab);
    QCOMPARE(QApplication::focusWidget(), widgetFor(focusAfter));
    QTest::mouseRelease(f.control, button, {}, f.control->captionRect(tab).center());
    QCOMPARE(QApplication::focusWidget(), widgetFor(focusAfter));
}

QTEST_MAIN(TestPageControl)
#include "tst_page_control.moc"
