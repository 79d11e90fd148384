/*
 * Drives XPButton with simulated pointer, mouse and key events in a real window, then checks its
 * state, its signals and the pixels it paints. Nearly all tests start from a Fixture that setUp
 * brings to one known state: window active, focus in a line edit, pointer away from the button.
 * The pixel tests take their expected colours from XPButton::gradientBand, which gradientBands
 * checks on its own. QTest and the cursor keep state between tests, so whatever a test presses has
 * to be released before it ends.
 */
#include "tests/support/paint_recorder.h"
#include "ui/common/fonts.h"
#include "ui/common/xp_button.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

using ui::XPButton;

namespace {

const QColor kPage(247, 246, 245);
// The pixel tests depend on these odd numbers: the middle column is 177 / 2 = 88, an even one, and
// the dots of the focus rectangle's top and bottom sides stand on odd columns. Another width could
// put a dot where a face colour is expected.
const QSize kButtonSize(177, 35);

// Stands above the buttons and records the keys they pass on.
class KeyRecorder final : public QWidget {
public:
    QList<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // A simulated Ctrl+Tab also sends a press of Ctrl itself. Leaving out the bare modifiers
        // keeps one entry per key combination.
        const int key = event->key();
        if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt)
            keys << event->keyCombination();
        event->accept();
    }
};

// Gives the colour that the gradient over area has in row y, by looking for the band that holds
// the row. Bands can be empty when the area has fewer rows than bands, and these are passed over.
// A row outside the area gives an invalid colour, which equals no painted pixel.
QColor gradientColorAt(const QRect &area, const QColor &top, const QColor &bottom, int y)
{
    for (int k = 0; k < XPButton::kGradientBands; ++k) {
        const XPButton::Band band = XPButton::gradientBand(area, top, bottom, k);
        if (band.rect.top() <= y && y <= band.rect.bottom() && !band.rect.isEmpty())
            return band.color;
    }
    return {};
}

// QColor's comparison also looks at the colour model, so the pixel is brought to RGB like the
// constants it is compared with.
QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y).toRgb();
}

// Dark in all three channels. The outline colour (0, 60, 115) is not taken for a dot, because its
// blue is above the limit.
bool isFocusDot(const QColor &c)
{
    return c.red() < 64 && c.green() < 64 && c.blue() < 64;
}

// One mouse button going down or up over the button's centre.
struct MouseStep {
    bool press;
    Qt::MouseButton button;
};

} // namespace

// Lets a list of steps be stored in a test data column and fetched again.
Q_DECLARE_METATYPE(QList<MouseStep>)

class TestXPButton final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void gradientBands_data();
    void gradientBands();
    void looks_data();
    void looks();
    void pressedFaceShowsEveryBand();
    void focusLookOutlastsWindowDeactivation();
    void stateChangesRepaint();
    void hotFollowsPointerAcrossModalBox_data();
    void hotFollowsPointerAcrossModalBox();
    void lookFollowsEveryChange();
    void longCaptionIsElided();
    void captionStaysInsideMargins();
    void mouseClickNeedsReleaseOnButton();
    void mouseButtons_data();
    void mouseButtons();
    void spaceClicksOnRelease();
    void enterClicksOnPress_data();
    void enterClicksOnPress();
    void keysOfOthersPropagate_data();
    void keysOfOthersPropagate();
    void programmaticClicksEmitOnce();
    void arrowsMoveAmongSiblings_data();
    void arrowsMoveAmongSiblings();

private:
    // The window with its two children, which it owns as their parent. The destructor's body runs
    // before top is destroyed, so the button still exists when the mouse is let go. The release
    // lies outside the button and therefore causes no click.
    struct Fixture {
        KeyRecorder top;
        XPButton *button = nullptr;
        QLineEdit *other = nullptr;
        // QTest remembers pressed mouse buttons across tests; let go of them.
        ~Fixture()
        {
            if (button && button->isHeld())
                QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-10, -10));
        }
    };
    static bool setUp(Fixture &f, const QString &caption = QStringLiteral("Урок 1"));
};

void TestXPButton::initTestCase()
{
    ui::installFontSubstitutions();
}

// Brings the fixture to its starting state and reports whether that worked; callers check the
// result before going on. It is false when the window does not become active, or when the button
// is already hot or focused, since the later checks would then mean nothing.
bool TestXPButton::setUp(Fixture &f, const QString &caption)
{
    // Nothing under the pointer when the window appears.
    QCursor::setPos(QPoint(-1000, -1000));
    f.top.resize(300, 120);
    // Takes the focus when the window opens, so the button starts unfocused.
    f.other = new QLineEdit(&f.top);
    f.other->setGeometry(20, 80, 100, 25);
    f.button = new XPButton(caption, &f.top);
    // Covers x from 20 to 196 and y from 20 to 54, clear of the line edit below and of the parking
    // place at (5, 100).
    f.button->setGeometry(QRect(QPoint(20, 20), kButtonSize));
    f.button->setFont(ui::designFont(u"MS Sans Serif", 13, true));
    f.button->setFontColor(QColor(0, 0, 128));
    f.button->setBackgroundColor(kPage);
    f.top.show();
    f.top.activateWindow();
    if (!QTest::qWaitForWindowActive(&f.top))
        return false;
    // Park the pointer away from the button.
    QTest::mouseMove(&f.top, QPoint(5, 100));
    return !f.button->isHot() && !f.button->hasFocus();
}

// The first two areas belong to a button of 177 x 35: inside its one-pixel outline, and inside the
// two-pixel ring as well, 177 - 6 = 171 by 35 - 6 = 29. The others cover too few rows for the
// bands, a larger button, and an area starting at a different offset with many rows to a band.
void TestXPButton::gradientBands_data()
{
    QTest::addColumn<QRect>("area");
    QTest::newRow("lesson button face") << QRect(1, 1, 175, 33);
    QTest::newRow("inset face") << QRect(3, 3, 171, 29);
    QTest::newRow("fewer rows than bands") << QRect(3, 3, 10, 20);
    QTest::newRow("close button face") << QRect(1, 1, 199, 47);
    QTest::newRow("tall") << QRect(0, 5, 4, 301);
}

// Walks the bands from top to bottom and checks that they fill the area exactly, differ in height
// by one row at most, and run from the top colour to the bottom colour without turning back.
void TestXPButton::gradientBands()
{
    QFETCH(QRect, area);
    const QColor top(214, 207, 198);
    const QColor bottom(247, 243, 235);
    int nextRow = area.top();
    int minHeight = area.height();
    int maxHeight = 0;
    QColor previous = top;
    for (int k = 0; k < XPButton::kGradientBands; ++k) {
        const XPButton::Band band = XPButton::gradientBand(area, top, bottom, k);
        QCOMPARE(band.rect.left(), area.left());
        QCOMPARE(band.rect.width(), area.width());
        QCOMPARE(band.rect.top(), nextRow); // bands tile the area without gaps or overlaps
        // An empty band adds nothing here, yet its top must still lie where the next one begins.
        nextRow += band.rect.height();
        minHeight = qMin(minHeight, band.rect.height());
        maxHeight = qMax(maxHeight, band.rect.height());
        // Holds for these two colours because the bottom one is brighter in all three channels.
        QVERIFY(band.color.red() >= previous.red() && band.color.green() >= previous.green()
            && band.color.blue() >= previous.blue());
        previous = band.color;
    }
    // Counted as top plus height, because QRect::bottom() is one less than that.
    QCOMPARE(nextRow, area.top() + area.height());
    QVERIFY(maxHeight - minHeight <= 1);
    QCOMPARE(XPButton::gradientBand(area, top, bottom, 0).color, top);
    QCOMPARE(XPButton::gradientBand(area, top, bottom, XPButton::kGradientBands - 1).color, bottom);
    // Even with 20 rows, where some bands have to be empty, the first and last ones keep a row, so
    // both end colours show at the edges.
    QVERIFY(!XPButton::gradientBand(area, top, bottom, 0).rect.isEmpty());
    QVERIFY(!XPButton::gradientBand(area, top, bottom, XPButton::kGradientBands - 1).rect.isEmpty());
}

// The rows show which look wins. Held and hot together give the pressed face without a ring;
// otherwise a hot button has the orange ring, even when focused, and a focused one that is not hot
// has the blue ring. An inset of 3 means a ring of two pixels lies between outline and face; an
// inset of 1 means the face begins right after the outline.
void TestXPButton::looks_data()
{
    QTest::addColumn<bool>("hot");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QColor>("faceTop");
    QTest::addColumn<QColor>("faceBottom");
    QTest::addColumn<int>("faceInset");
    QTest::addColumn<QColor>("bandTop"); // what shows at x = 1..2: ring or face
    QTest::addColumn<QColor>("bandBottom");

    const QColor white(255, 255, 255);
    const QColor faceBottom(239, 235, 231);
    const QColor pressedTop(214, 207, 198);
    const QColor pressedBottom(247, 243, 235);
    const QColor orangeTop(255, 243, 206);
    const QColor orangeBottom(231, 150, 0);
    const QColor blueTop(206, 231, 255);
    const QColor blueBottom(109, 132, 239);

    // Held comes from a mouse press, which also takes the focus.
    QTest::newRow("normal") << false << false << false << white << faceBottom << 1 << white << faceBottom;
    QTest::newRow("hot") << true << false << false << white << faceBottom << 3 << orangeTop << orangeBottom;
    QTest::newRow("held, hot") << true << true << true << pressedTop << pressedBottom << 1 << pressedTop
                               << pressedBottom;
    QTest::newRow("held, dragged off")
        << false << true << true << white << faceBottom << 3 << blueTop << blueBottom;
    QTest::newRow("focused") << false << false << true << white << faceBottom << 3 << blueTop << blueBottom;
    QTest::newRow("focused, hot") << true << false << true << white << faceBottom << 3 << orangeTop
                                  << orangeBottom;
}

// Brings the button to the state the row asks for, confirms that state, and then samples one
// grabbed image. The confirmation comes first so that a failure in the simulated input is not
// mistaken for a painting error.
void TestXPButton::looks()
{
    QFETCH(bool, hot);
    QFETCH(bool, held);
    QFETCH(bool, focused);
    QFETCH(QColor, faceTop);
    QFETCH(QColor, faceBottom);
    QFETCH(int, faceInset);
    QFETCH(QColor, bandTop);
    QFETCH(QColor, bandBottom);

    Fixture f;
    // An empty caption, so no text covers the pixels sampled in the middle.
    QVERIFY(setUp(f, QString()));
    XPButton &b = *f.button;
    const QPoint inside(kButtonSize.width() / 2, kButtonSize.height() / 2);
    if (held) {
        QTest::mouseMove(&b, inside);
        QTest::mousePress(&b, Qt::LeftButton, {}, inside);
        // The press must come first: dragging off keeps the button held, whereas a press outside
        // would not start on it at all.
        if (!hot)
            QTest::mouseMove(&b, QPoint(kButtonSize.width() + 30, inside.y()));
    } else {
        if (focused)
            b.setFocus(Qt::TabFocusReason);
        if (hot)
            QTest::mouseMove(&b, inside);
    }
    QCOMPARE(b.isHot(), hot);
    QCOMPARE(b.isHeld(), held);
    QCOMPARE(b.state().focused, focused);

    const QImage image = b.grab().toImage();
    const int w = kButtonSize.width();
    const int h = kButtonSize.height();
    const int midX = w / 2;
    const int midY = h / 2;

    // The first and last rows of the face carry the gradient's exact end colours. With an inset of
    // 3 these are rows 3 and 31, which the focus rectangle shares, but column 88 falls between its
    // dots.
    QCOMPARE(pixel(image, midX, faceInset), faceTop);
    QCOMPARE(pixel(image, midX, h - 1 - faceInset), faceBottom);
    // A ring's gradient runs over everything inside the outline, 33 rows, not just over the two
    // pixels that show. The area is the same for a face with inset 1, so one expected colour
    // serves both cases.
    const QRect bandArea(1, 1, w - 2, h - 2);
    const QColor band = gradientColorAt(bandArea, bandTop, bandBottom, midY);
    QCOMPARE(pixel(image, 1, midY), band);
    QCOMPARE(pixel(image, 2, midY), band);

    const QColor outline(0, 60, 115);
    QCOMPARE(pixel(image, midX, 0), outline);
    QCOMPARE(pixel(image, midX, h - 1), outline);
    QCOMPARE(pixel(image, 0, midY), outline);
    QCOMPARE(pixel(image, w - 1, midY), outline);
    // The outline leaves the corner pixels free, and the background colour shows there.
    QCOMPARE(pixel(image, 0, 0), kPage);
    QCOMPARE(pixel(image, w - 1, h - 1), kPage);

    // The dotted rectangle (3, 3)-(W - 3, H - 3): every other pixel along its border.
    QCOMPARE(isFocusDot(pixel(image, 3, 3)), focused);
    QCOMPARE(isFocusDot(pixel(image, 3, 5)), focused);
    QCOMPARE(isFocusDot(pixel(image, w - 4, h - 4)), focused);
    // The gaps beside the first dot, then one pixel outside and one inside the rectangle: not dark
    // in any state.
    QVERIFY(!isFocusDot(pixel(image, 4, 3)));
    QVERIFY(!isFocusDot(pixel(image, 3, 4)));
    QVERIFY(!isFocusDot(pixel(image, 2, 3)));
    QVERIFY(!isFocusDot(pixel(image, 5, 5)));
}

void TestXPButton::pressedFaceShowsEveryBand()
{
    // The pressed gradient changes every channel at each step, so each band has its own colour.
    Fixture f;
    QVERIFY(setUp(f, QString()));
    XPButton &b = *f.button;
    QTest::mouseMove(&b, b.rect().center());
    QTest::mousePress(&b, Qt::LeftButton, {}, b.rect().center());
    QVERIFY(b.isHot() && b.isHeld());
    const QImage image = b.grab().toImage();
    QSet<QRgb> colours;
    // Column 10 is even and so misses the dots in rows 3 and 31; a dark dot would count as one
    // more colour. The 33 rows hold 32 colours, so one band is two rows high and the rest one.
    for (int y = 1; y < kButtonSize.height() - 1; ++y)
        colours.insert(image.pixel(10, y));
    QCOMPARE(colours.size(), 32);
}

void TestXPButton::focusLookOutlastsWindowDeactivation()
{
    Fixture f;
    QVERIFY(setUp(f));
    XPButton &b = *f.button;
    b.setFocus(Qt::TabFocusReason);
    // A second window takes the activation. The button then no longer has the keyboard focus in
    // Qt's sense, but its own state keeps the focused look, with dots and blue ring.
    QWidget elsewhere;
    elsewhere.setGeometry(400, 0, 100, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(!b.hasFocus());
    QVERIFY(b.state().focused);
    const QImage image = b.grab().toImage();
    QVERIFY(isFocusDot(pixel(image, 3, 3)));
    QCOMPARE(pixel(image, 1, kButtonSize.height() / 2),
        gradientColorAt(QRect(1, 1, kButtonSize.width() - 2, kButtonSize.height() - 2), QColor(206, 231, 255),
            QColor(109, 132, 239), kButtonSize.height() / 2));
}

void TestXPButton::stateChangesRepaint()
{
    Fixture f;
    QVERIFY(setUp(f));
    XPButton &b = *f.button;
    // Paints still pending from the window's opening are dealt with first, or they would pass for
    // a repaint caused by the first action.
    support::flushRepaints();
    support::PaintRecorder counter(&b);

    // Clears the count, acts, and waits up to a second for a paint event. It returns as soon as
    // one arrives.
    auto repaintsAfter = [&](auto action) {
        counter.clear();
        action();
        return QTest::qWaitFor([&] { return counter.events > 0; }, 1000);
    };
    const QPoint inside = b.rect().center();
    // The actions build on one another: pointer on and off, focus in, Space down and up, focus
    // out. Space and the last step need the focus set in the third.
    QVERIFY(repaintsAfter([&] { QTest::mouseMove(&b, inside); }));
    QVERIFY(repaintsAfter([&] { QTest::mouseMove(&f.top, QPoint(5, 100)); }));
    QVERIFY(repaintsAfter([&] { b.setFocus(Qt::TabFocusReason); }));
    QVERIFY(repaintsAfter([&] { QTest::keyPress(&b, Qt::Key_Space); }));
    QVERIFY(repaintsAfter([&] { QTest::keyRelease(&b, Qt::Key_Space); }));
    QVERIFY(repaintsAfter([&] { f.other->setFocus(Qt::TabFocusReason); }));
}

void TestXPButton::hotFollowsPointerAcrossModalBox_data()
{
    QTest::addColumn<bool>("byMouse"); // the box closed by a click on OK, else by Enter
    QTest::addColumn<QString>("meanwhile"); // where the pointer is when the box goes
    QTest::addColumn<QString>("hotAfter"); // "clicked", "other" or "" for neither

    QTest::newRow("Enter, pointer onto the other button") << false << "other" << "other";
    QTest::newRow("Enter, pointer stays on the clicked button") << false << "clicked" << "clicked";
    QTest::newRow("Enter, pointer off both") << false << "off" << "";
    // As on a small screen, where the box stands over the buttons.
    QTest::newRow("OK over the other button") << true << "other" << "other";
    QTest::newRow("OK over the clicked button") << true << "clicked" << "clicked";
    QTest::newRow("OK off both") << true << "off" << "";
}

// A click that opens an application-modal box, as a lesson that fails to start
// does: the box swallows the pointer's events, and Qt's enter and leave events
// after it go astray.
void TestXPButton::hotFollowsPointerAcrossModalBox()
{
    QFETCH(bool, byMouse);
    QFETCH(QString, meanwhile);
    QFETCH(QString, hotAfter);

    Fixture f;
    QVERIFY(setUp(f));
    // Makes room for the second button, which covers rows 120 to 154.
    f.top.resize(300, 200);
    XPButton &clicked = *f.button;
    // Declared after the fixture, so it is destroyed first and has left its parent before the
    // parent deletes its remaining children. It needs its own show because the window is already
    // visible.
    XPButton other(QStringLiteral("Урок 2"), &f.top);
    other.setGeometry(QRect(QPoint(20, 120), kButtonSize));
    other.show();
    const QPoint off(260, 180); // the window's own background
    QWindow *const window = f.top.windowHandle();
    // Turns a name from the test data into a global position; a name that is neither button means
    // the window's background.
    auto pointerTo = [&](const QString &where) {
        QWidget *const target = where == u"clicked" ? &clicked : where == u"other" ? &other : nullptr;
        return target ? target->mapToGlobal(target->rect().center()) : f.top.mapToGlobal(off);
    };
    // The reverse of pointerTo: names what lies under a global position.
    auto under = [&](const QPoint &global) {
        for (XPButton *b : {&clicked, &other}) {
            if (b->rect().contains(b->mapFromGlobal(global)))
                return b == &clicked ? QStringLiteral("clicked") : QStringLiteral("other");
        }
        return QStringLiteral("off");
    };
    // Names the one hot button, or gives an empty string for none. Two hot buttons at once give
    // "both", which matches no expected value and so fails the test.
    auto hotOne = [&] {
        if (clicked.isHot() == other.isHot())
            return clicked.isHot() ? QStringLiteral("both") : QString();
        return clicked.isHot() ? QStringLiteral("clicked") : QStringLiteral("other");
    };

    bool boxShown = false;
    bool boxClosed = false;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("videolectures"),
        QStringLiteral("Permission denied."), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // The box runs its event loop inside the click's handler, so the click is not finished until
    // the box has gone. The timer is set before exec and fires once that loop is running; code
    // placed after exec would come too late to work the box.
    connect(&clicked, &XPButton::clicked, &box, [&] {
        // Runs inside the box's own event loop.
        QTimer::singleShot(0, &box, [&] {
            boxShown = QTest::qWaitForWindowExposed(&box);
            QAbstractButton *const ok = box.button(QMessageBox::Ok);
            const QPoint target = pointerTo(meanwhile);
            // Without this reject, exec would never return and the test would hang.
            if (!boxShown) {
                box.reject();
                return;
            }
            if (byMouse) {
                // The box moved so that its OK button lies where the pointer goes.
                box.move(box.pos() + target - ok->mapToGlobal(ok->rect().center()));
                QTest::mouseMove(ok);
                // Sent to the window and not to the button widget, at the place where the cursor
                // really is.
                QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {},
                    box.windowHandle()->mapFromGlobal(QCursor::pos()));
            } else {
                // The window below takes no notice while the box shows.
                QCursor::setPos(target);
                QCoreApplication::processEvents();
                QTest::keyClick(&box, Qt::Key_Return);
            }
            // Noted before the reject that follows, which ends exec even when the click or key did
            // not close the box. The check afterwards can then tell the two apart.
            boxClosed = !box.isVisible();
            box.reject();
            // The window system's word that the pointer is in the window below
            // comes before the click that opened the box has been handled to its
            // end, as on X11.
            QCoreApplication::processEvents();
        });
        box.exec();
    });

    QTest::mouseMove(&clicked);
    QVERIFY(clicked.isHot());
    // Returns after the box has come and gone, as the handler runs inside the click. The position
    // is in the window's coordinates because the event goes to the window.
    QTest::mouseClick(window, Qt::LeftButton, {}, clicked.mapTo(&f.top, clicked.rect().center()));
    QVERIFY(boxShown);
    QVERIFY(boxClosed);
    // Makes sure the pointer really ended where the row wants it, before the hot state is judged
    // by it.
    QCOMPARE(under(QCursor::pos()), meanwhile);
    // Retried for a while, since the hot state may settle with events that come after the click.
    QTRY_COMPARE(hotOne(), hotAfter);

    // Away over the window's background, and out of the window.
    QTest::mouseMove(&f.top, off);
    QTRY_COMPARE(hotOne(), QString());
    QTest::mouseMove(&other);
    QTRY_COMPARE(hotOne(), QStringLiteral("other"));
    QCursor::setPos(f.top.mapToGlobal(QPoint(-50, -50)));
    QTRY_COMPARE(hotOne(), QString());
}

// The look is drawn once and reused: every change must show, and undoing it
// must give back exactly the look before.
void TestXPButton::lookFollowsEveryChange()
{
    Fixture f;
    QVERIFY(setUp(f, QStringLiteral("Урок 1")));
    XPButton &b = *f.button;
    // Grabs the button afresh, so a change that failed to renew the stored look would give an
    // unchanged image.
    auto look = [&] { return b.grab().toImage(); };
    const QImage normal = look();
    const QPoint inside = b.rect().center();
    const int midY = kButtonSize.height() / 2;

    QTest::mouseMove(&b, inside);
    QVERIFY(b.isHot());
    QVERIFY(look() != normal);
    const QRect band(1, 1, kButtonSize.width() - 2, kButtonSize.height() - 2);
    QCOMPARE(pixel(look(), 1, midY), gradientColorAt(band, QColor(255, 243, 206), QColor(231, 150, 0), midY));
    // Back to the parking place used by setUp, where the normal look was taken.
    QTest::mouseMove(&f.top, QPoint(5, 100));
    QCOMPARE(look(), normal);

    b.setFocus(Qt::TabFocusReason);
    QVERIFY(look() != normal);
    f.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(look(), normal);

    // A change with its way back. The name is shown when one of the two checks fails.
    struct Change {
        const char *what;
        std::function<void()> make;
        std::function<void()> undo;
    };
    const QFont font = b.font();
    // The undo values repeat what setUp gave the button. When a value changes there, it has to
    // change here too, or the look will not come back.
    const Change changes[] = {
        {"caption", [&] { b.setText(QStringLiteral("Урок 2")); },
            [&] { b.setText(QStringLiteral("Урок 1")); }},
        {"font colour", [&] { b.setFontColor(Qt::red); }, [&] { b.setFontColor(QColor(0, 0, 128)); }},
        {"background", [&] { b.setBackgroundColor(Qt::green); }, [&] { b.setBackgroundColor(kPage); }},
        {"font", [&] { b.setFont(ui::designFont(u"MS Sans Serif", 20, true)); }, [&] { b.setFont(font); }},
    };
    for (const Change &change : changes) {
        change.make();
        QVERIFY2(look() != normal, change.what);
        change.undo();
        QVERIFY2(look() == normal, change.what);
    }

    // Grows the button to 217 x 45. The row midY + 5 = 22 is the new middle, and the outline must
    // now stand in column 216.
    b.resize(kButtonSize + QSize(40, 10));
    const QImage wider = look();
    QCOMPARE(wider.size(), kButtonSize + QSize(40, 10));
    QCOMPARE(pixel(wider, wider.width() - 1, midY + 5), QColor(0, 60, 115)); // outline on the new edge
    b.resize(kButtonSize);
    QCOMPARE(look(), normal);
}

void TestXPButton::longCaptionIsElided()
{
    Fixture f;
    const QString caption = QStringLiteral("Уроки к курсовой работе по дисциплине");
    QVERIFY(setUp(f, caption));
    XPButton &b = *f.button;
    const QString drawn = b.drawnCaption();
    // The caption may take up the button's width less 4 pixels on either side, 177 - 8 = 169.
    QCOMPARE(drawn, b.fontMetrics().elidedText(caption, Qt::ElideRight, kButtonSize.width() - 8));
    QVERIFY(drawn.endsWith(QChar(0x2026)));
    QVERIFY(b.fontMetrics().horizontalAdvance(drawn) <= kButtonSize.width() - 8);

    // The shortened form must not stick: a caption that fits is drawn whole again.
    b.setText(QStringLiteral("Урок 1"));
    QCOMPARE(b.drawnCaption(), QStringLiteral("Урок 1"));
}

void TestXPButton::captionStaysInsideMargins()
{
    // The caption's ink, found as the difference to a button without caption.
    auto inkColumns = [](const QString &caption) {
        // Gives the first and last column touched by the caption, or -1 for both when the setup
        // fails or nothing was drawn. A lambda with a result cannot use QVERIFY, which returns
        // without a value, so the callers check for the -1.
        Fixture f;
        if (!setUp(f, QString()))
            return std::pair(-1, -1);
        const QImage blank = f.button->grab().toImage();
        f.button->setText(caption);
        const QImage drawn = f.button->grab().toImage();
        int first = -1;
        int last = -1;
        for (int x = 0; x < drawn.width(); ++x) {
            for (int y = 0; y < drawn.height(); ++y) {
                // One differing pixel is enough for a column. The scan runs from left to right, so
                // the last column found is the rightmost.
                if (drawn.pixel(x, y) != blank.pixel(x, y)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        return std::pair(first, last);
    };
    const int w = kButtonSize.width();

    const auto [first, last] = inkColumns(QStringLiteral("Урок 1"));
    QVERIFY(first >= 0);
    // Compares the blank columns on the left with those on the right. With first at 70, last may
    // lie from 104 to 108.
    QVERIFY2(qAbs(first - (w - 1 - last)) <= 2, "a short caption is centred");

    const auto [longFirst, longLast] = inkColumns(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    // Four blank columns at each end: 0 to 3 on the left and 173 to 176 on the right. The first
    // check also catches the -1 for no ink.
    QVERIFY(longFirst >= 4);
    QVERIFY(longLast <= w - 5);
}

void TestXPButton::mouseClickNeedsReleaseOnButton()
{
    Fixture f;
    QVERIFY(setUp(f));
    XPButton &b = *f.button;
    QSignalSpy clicks(&b, &XPButton::clicked);
    const QPoint inside = b.rect().center();
    const QPoint outside(kButtonSize.width() + 30, inside.y());

    // Pressed on the button but released beyond it: the focus stays, the hold ends and no click
    // comes.
    QTest::mouseMove(&b, inside);
    QTest::mousePress(&b, Qt::LeftButton, {}, inside);
    QVERIFY(b.hasFocus());
    QVERIFY(b.isHeld());
    QTest::mouseMove(&b, outside);
    QVERIFY(!b.isHot());
    QTest::mouseRelease(&b, Qt::LeftButton, {}, outside);
    QVERIFY(!b.isHeld());
    QCOMPARE(clicks.count(), 0);

    // Leaving the button during the hold does not cancel it. What counts is where the pointer is
    // at the release.
    QTest::mousePress(&b, Qt::LeftButton, {}, inside);
    QTest::mouseMove(&b, outside);
    QTest::mouseMove(&b, inside);
    QVERIFY(b.isHot());
    QTest::mouseRelease(&b, Qt::LeftButton, {}, inside);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(b.hasFocus());

    // Only the left button holds.
    QTest::mouseClick(&b, Qt::RightButton, {}, inside);
    QCOMPARE(clicks.count(), 1);
    QTest::mouseClick(&b, Qt::LeftButton, {}, inside);
    QCOMPARE(clicks.count(), 2);
}

// The second and third columns describe the state after the first step, the last one the signals
// after all steps. In the final two rows the left button is never released by the steps: letting
// go of the other button already ends the hold and clicks.
void TestXPButton::mouseButtons_data()
{
    QTest::addColumn<QList<MouseStep>>("steps");
    QTest::addColumn<bool>("focusedAfterFirst");
    QTest::addColumn<bool>("heldAfterFirst");
    QTest::addColumn<QStringList>("emitted");

    const MouseStep leftDown {true, Qt::LeftButton};
    const MouseStep leftUp {false, Qt::LeftButton};
    const MouseStep rightDown {true, Qt::RightButton};
    const MouseStep rightUp {false, Qt::RightButton};
    const MouseStep middleDown {true, Qt::MiddleButton};
    const MouseStep middleUp {false, Qt::MiddleButton};
    const QStringList click {
        QStringLiteral("pressed"), QStringLiteral("released"), QStringLiteral("clicked")};
    QTest::newRow("left") << QList {leftDown, leftUp} << true << true << click;
    QTest::newRow("right: no focus, no hold")
        << QList {rightDown, rightUp} << false << false << QStringList();
    QTest::newRow("middle: no focus, no hold")
        << QList {middleDown, middleUp} << false << false << QStringList();
    QTest::newRow("right up while left is held clicks")
        << QList {leftDown, rightDown, rightUp} << true << true << click;
    QTest::newRow("middle up while left is held clicks")
        << QList {leftDown, middleDown, middleUp} << true << true << click;
}

void TestXPButton::mouseButtons()
{
    QFETCH(QList<MouseStep>, steps);
    QFETCH(bool, focusedAfterFirst);
    QFETCH(bool, heldAfterFirst);
    QFETCH(QStringList, emitted);

    Fixture f;
    QVERIFY(setUp(f));
    XPButton &b = *f.button;
    QStringList log;
    connect(&b, &XPButton::pressed, [&log] { log << QStringLiteral("pressed"); });
    connect(&b, &XPButton::released, [&log] { log << QStringLiteral("released"); });
    connect(&b, &XPButton::clicked, [&log] { log << QStringLiteral("clicked"); });
    const QPoint inside = b.rect().center();
    QTest::mouseMove(&b, inside);
    // QTest remembers pressed buttons across rows: let go of them if a check fails.
    Qt::MouseButtons down;
    // Also needed when the checks pass: after the rows that end with the left button down, the
    // button is no longer held, so the fixture's destructor would not release the mouse. The guard
    // is declared after log and runs before log is destroyed, so signals from its releases still
    // find the list.
    const auto letGo = qScopeGuard([&] {
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (down & button)
                QTest::mouseRelease(&b, button, {}, QPoint(-10, -10));
        }
    });

    for (qsizetype i = 0; i < steps.size(); ++i) {
        const MouseStep step = steps.at(i);
        if (step.press)
            QTest::mousePress(&b, step.button, {}, inside);
        else
            QTest::mouseRelease(&b, step.button, {}, inside);
        // Keeps track of what is down at this moment, so the guard releases nothing twice.
        down.setFlag(step.button, step.press);
        if (i == 0) {
            // Without the focus the button shows only the pointer's orange ring,
            // and the focus stays where it was.
            QVERIFY(b.isHot());
            QCOMPARE(b.isHeld(), heldAfterFirst);
            QCOMPARE(b.state().focused, focusedAfterFirst);
            QCOMPARE(f.other->hasFocus(), !focusedAfterFirst);
            // After the first step a held button has sent "pressed" and nothing else; one that is
            // not held has sent nothing.
            QCOMPARE(log, emitted.mid(0, heldAfterFirst ? 1 : 0));
        }
    }
    QCOMPARE(log, emitted);
    QVERIFY(!b.isHeld());
}

void TestXPButton::spaceClicksOnRelease()
{
    Fixture f;
    QVERIFY(setUp(f));
    XPButton &b = *f.button;
    b.setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(&b, &XPButton::clicked);

    QTest::keyPress(&b, Qt::Key_Space);
    QVERIFY(b.isHeld());
    // Space makes the button look pointed at for as long as it is down, though the pointer is
    // elsewhere.
    QVERIFY(b.isHot());
    QCOMPARE(clicks.count(), 0);
    // Some systems report a key kept down as a series of releases and presses marked as repeats.
    // Such a release must neither click nor end the hold. The event is built by hand to carry the
    // repeat mark.
    QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(&b, &repeatedRelease);
    QCOMPARE(clicks.count(), 0);
    QVERIFY(b.isHeld());
    QTest::keyRelease(&b, Qt::Key_Space);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!b.isHeld());
    QVERIFY(!b.isHot());

    // Space with Shift is not a press of the button.
    QTest::keyPress(&b, Qt::Key_Space, Qt::ShiftModifier);
    QVERIFY(!b.isHeld());
    QTest::keyRelease(&b, Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(clicks.count(), 1);

    // Losing the focus while Space is down lets go without a click.
    QTest::keyPress(&b, Qt::Key_Space);
    f.other->setFocus(Qt::TabFocusReason);
    QVERIFY(!b.isHeld());
    QVERIFY(!b.isHot());
    // The release now goes to the line edit that has the focus, and the count stays at the one
    // click from before.
    QTest::keyRelease(f.other, Qt::Key_Space);
    QCOMPARE(clicks.count(), 1);
}

void TestXPButton::enterClicksOnPress_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("keypad Enter") << Qt::Key_Enter;
}

// Unlike Space, Enter clicks at the press and never leaves the button held, so the release adds
// nothing.
void TestXPButton::enterClicksOnPress()
{
    QFETCH(Qt::Key, key);
    Fixture f;
    QVERIFY(setUp(f));
    XPButton &b = *f.button;
    b.setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(&b, &XPButton::clicked);

    QTest::keyPress(&b, key);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(!b.isHeld());
    QTest::keyRelease(&b, key);
    QCOMPARE(clicks.count(), 1);
    // The button used the key itself; an entry here would mean the window had received it too.
    QVERIFY(f.top.keys.isEmpty());
}

void TestXPButton::keysOfOthersPropagate_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("Esc") << QKeyCombination(Qt::Key_Escape);
    QTest::newRow("Ctrl+Tab") << QKeyCombination(Qt::ControlModifier, Qt::Key_Tab);
    // Qt reports Tab with Shift as Backtab, so the combination is written that way.
    QTest::newRow("Ctrl+Shift+Tab") << QKeyCombination(
        Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab);
}

void TestXPButton::keysOfOthersPropagate()
{
    QFETCH(QKeyCombination, key);
    Fixture f;
    QVERIFY(setUp(f));
    XPButton &b = *f.button;
    b.setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(&b, &XPButton::clicked);

    QTest::keyClick(&b, key.key(), key.keyboardModifiers());
    QCOMPARE(clicks.count(), 0);
    // Exactly one entry: the key reached the window above, once and with its modifiers. The focus
    // must also stay, as Tab together with Ctrl does not move it.
    QCOMPARE(f.top.keys, QList<QKeyCombination> {key});
    QVERIFY(b.hasFocus());
}

void TestXPButton::programmaticClicksEmitOnce()
{
    Fixture f;
    QVERIFY(setUp(f));
    XPButton &b = *f.button;
    QSignalSpy clicks(&b, &XPButton::clicked);
    b.click();
    QCOMPARE(clicks.count(), 1);
    b.animateClick();
    // Returns at the first click, so the long limit costs time only when no click comes.
    QVERIFY(clicks.wait(30000));
    // A second click would follow within the animation's 100 ms; that and half
    // again is watched. A busy machine may delay it past the watch, which lets
    // a fault pass once but never fails a good build.
    QTest::qWait(150);
    QCOMPARE(clicks.count(), 2);
}

// The numbers are indexes into the list of the page's three visible buttons, not positions among
// all its children.
void TestXPButton::arrowsMoveAmongSiblings_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("Right to the next") << 0 << Qt::Key_Right << 1;
    QTest::newRow("Down past hidden and foreign widgets") << 1 << Qt::Key_Down << 2;
    QTest::newRow("Right wraps to the first") << 2 << Qt::Key_Right << 0;
    QTest::newRow("Left wraps to the last") << 0 << Qt::Key_Left << 2;
    QTest::newRow("Up to the previous") << 2 << Qt::Key_Up << 1;
}

// Arrow keys move among visible buttons with the same parent and wrap at both ends. The page
// therefore also holds things to be skipped, placed between the second and third button.
void TestXPButton::arrowsMoveAmongSiblings()
{
    QFETCH(int, from);
    QFETCH(Qt::Key, key);
    QFETCH(int, to);

    QWidget top;
    top.resize(300, 250);
    auto *page = new QWidget(&top);
    page->setGeometry(0, 0, 200, 250);
    // Holds the buttons the arrows may reach, from top to bottom, which is also the order of their
    // creation.
    QList<XPButton *> buttons;
    auto addButton = [&](QWidget *parent, int y) {
        auto *button = new XPButton(QStringLiteral("Урок"), parent);
        button->setGeometry(10, y, 150, 33);
        return button;
    };
    buttons << addButton(page, 0) << addButton(page, 32);
    // Hidden, so Down from the second button has to pass it.
    addButton(page, 64)->hide();
    (new QLineEdit(page))->setGeometry(10, 96, 150, 25);
    // A button inside a nested widget has another parent and is no sibling, though it stands
    // between the others on the screen.
    auto *inner = new QWidget(page);
    inner->setGeometry(0, 130, 200, 40);
    addButton(inner, 0);
    buttons << addButton(page, 180);
    // Lies below the last button but belongs to the window, so Right from there must go to the
    // first button and not here.
    addButton(&top, 210);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    top.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&top));

    buttons[from]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(buttons[from], key);
    QCOMPARE(top.focusWidget(), buttons[to]);
}

// Supplies main and the application object that widgets need. The include after it brings in the
// meta-object code for the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestXPButton)
#include "tst_xp_button.moc"
