#include "ui/common/fonts.h"
#include "ui/common/system_colors.h"
#include "ui/main_window/menu_keys.h"
#include "ui/main_window/xp_menu_style.h"

#include <QtTest>

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace {

const QColor kHotFill(182, 189, 210);
const QColor kHotFrame(10, 36, 106);
const QColor kOpenFill(192, 192, 192);
const QColor kOpenFrame(128, 128, 128);
const QColor kDropOutline(102, 102, 102);
const QColor kWhite(255, 255, 255);
const QColor kStrip(216, 216, 209);

constexpr int kCyrillicEf = 0x0424; // 'Ф'
constexpr int kStripWidth = 10;

// A window with the main window's menu: "ФАЙЛ" > "ВЫХОД", "О ПРОГРАММЕ", "ВЫХОД".
struct MenuWindow {
    MenuWindow()
    {
        // The window's own font must not reach the menu.
        window.setFont(ui::designFont(u"Monotype Corsiva", 19, true, true));
        bar = window.menuBar();
        n1 = bar->addMenu(QStringLiteral("ФАЙЛ"));
        n2 = n1->addAction(QStringLiteral("ВЫХОД"));
        n3 = bar->addAction(QStringLiteral("О ПРОГРАММЕ"));
        n4 = bar->addAction(QStringLiteral("ВЫХОД"));
        edit = new QLineEdit(&window);
        window.setCentralWidget(edit);
        ui::installXPMenu(bar);
        window.resize(600, 200);
    }

    QMainWindow window;
    QMenuBar *bar = nullptr;
    QMenu *n1 = nullptr;
    QAction *n2 = nullptr;
    QAction *n3 = nullptr;
    QAction *n4 = nullptr;
    QLineEdit *edit = nullptr;
};

enum class BarState { Rest, Hover, Open, Held };

// The first column of `rect`, from the left or from the right, holding a pixel
// other than `background`; -1 if none.
int firstInkColumn(const QImage &image, const QRect &rect, const QColor &background, bool fromLeft)
{
    for (int i = 0; i < rect.width(); ++i) {
        const int x = fromLeft ? rect.left() + i : rect.right() - i;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            if (image.pixelColor(x, y) != background)
                return x;
        }
    }
    return -1;
}

} // namespace

class TestXPMenu final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::installFontSubstitutions(); }

    void init()
    {
        m_menu = std::make_unique<MenuWindow>();
        m_menu->window.show();
        QVERIFY(QTest::qWaitForWindowActive(&m_menu->window));
        m_menu->edit->setFocus();
    }

    void cleanup()
    {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        m_menu.reset();
    }

    void withoutMnemonics_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringLiteral("ФАЙЛ") << QStringLiteral("ФАЙЛ");
        QTest::newRow("marker") << QStringLiteral("&ФАЙЛ") << QStringLiteral("ФАЙЛ");
        QTest::newRow("inner marker") << QStringLiteral("О &ПРОГРАММЕ") << QStringLiteral("О ПРОГРАММЕ");
        QTest::newRow("literal ampersand") << QStringLiteral("A && B") << QStringLiteral("A && B");
        QTest::newRow("literal then marker") << QStringLiteral("&&&A") << QStringLiteral("&&A");
        QTest::newRow("trailing marker") << QStringLiteral("A&") << QStringLiteral("A");
    }

    void withoutMnemonics()
    {
        QFETCH(QString, caption);
        QFETCH(QString, expected);
        QCOMPARE(ui::withoutMnemonics(caption), expected);
    }

    void menuFontIsTheDesktops()
    {
        const QFont expected = QApplication::font("QMenuBar");
        for (const QWidget *w : {static_cast<QWidget *>(m_menu->bar), static_cast<QWidget *>(m_menu->n1)}) {
            QCOMPARE(w->font().family(), expected.family());
            QCOMPARE(w->font().pointSizeF(), expected.pointSizeF());
            QVERIFY(!w->font().italic());
            QVERIFY(!w->font().bold());
        }
        // Nor does a font the window takes later.
        m_menu->window.setFont(ui::designFont(u"Verdana", 30, true, true));
        QVERIFY(!m_menu->bar->font().italic());
        QCOMPARE(m_menu->bar->font().family(), expected.family());
    }

    void barItem_data()
    {
        QTest::addColumn<BarState>("state");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("frame"); // invalid: no frame, the fill reaches the edge
        QTest::newRow("rest") << BarState::Rest << QColor() << QColor();
        QTest::newRow("under the pointer") << BarState::Hover << kHotFill << kHotFrame;
        QTest::newRow("opened") << BarState::Open << kOpenFill << kOpenFrame;
        QTest::newRow("held down") << BarState::Held << kOpenFill << kOpenFrame;
    }

    void barItem()
    {
        QFETCH(BarState, state);
        QFETCH(QColor, fill);
        QFETCH(QColor, frame);
        QMenuBar *bar = m_menu->bar;
        const QColor barColor = ui::sysColor(ui::SysColor::MenuBar, bar->palette());
        if (!fill.isValid())
            fill = barColor;
        if (!frame.isValid())
            frame = barColor;

        // "ФАЙЛ" opens a drop-down; "О ПРОГРАММЕ" is held down, having none.
        QAction *action = state == BarState::Held ? m_menu->n3 : m_menu->n1->menuAction();
        const QRect item = bar->actionGeometry(action);
        QVERIFY(!item.isEmpty());
        switch (state) {
        case BarState::Rest:
            break;
        case BarState::Hover:
            QTest::mouseMove(m_menu->window.windowHandle(), bar->mapTo(&m_menu->window, item.center()));
            QTRY_COMPARE(bar->activeAction(), action);
            break;
        case BarState::Open:
            bar->setActiveAction(action);
            QTRY_VERIFY(m_menu->n1->isVisible());
            break;
        case BarState::Held:
            QTest::mousePress(bar, Qt::LeftButton, {}, item.center());
            QCOMPARE(bar->activeAction(), action);
            break;
        }

        const QImage image = bar->grab().toImage();
        if (state == BarState::Held)
            QTest::mouseRelease(bar, Qt::LeftButton, {}, item.center());

        QCOMPARE(image.pixelColor(item.topLeft()), frame);
        QCOMPARE(image.pixelColor(item.bottomRight()), frame);
        QCOMPARE(image.pixelColor(item.right(), item.center().y()), frame);
        QCOMPARE(image.pixelColor(item.topLeft() + QPoint(2, 2)), fill);
        QCOMPARE(image.pixelColor(item.bottomRight() - QPoint(2, 2)), fill);

        // The caption is centred and in the menu-text colour.
        const QRect inside = item.adjusted(1, 1, -1, -1);
        const int left = firstInkColumn(image, inside, fill, true);
        const int right = firstInkColumn(image, inside, fill, false);
        QVERIFY(left > inside.left());
        QVERIFY2(qAbs((left - inside.left()) - (inside.right() - right)) <= 1,
            qPrintable(QStringLiteral("%1 %2 in %3..%4")
                    .arg(left)
                    .arg(right)
                    .arg(inside.left())
                    .arg(inside.right())));
        bool textColorSeen = false;
        const QColor text = ui::sysColor(ui::SysColor::MenuText, bar->palette());
        for (int y = inside.top(); y <= inside.bottom() && !textColorSeen; ++y) {
            for (int x = left; x <= right && !textColorSeen; ++x)
                textColorSeen = image.pixelColor(x, y) == text;
        }
        QVERIFY(textColorSeen);
    }

    void barEmptyArea()
    {
        QMenuBar *bar = m_menu->bar;
        const QRect last = bar->actionGeometry(m_menu->n4);
        const QImage image = bar->grab().toImage();
        const QColor barColor = ui::sysColor(ui::SysColor::MenuBar, bar->palette());
        QCOMPARE(image.pixelColor(last.right() + 20, last.center().y()), barColor);
        QCOMPARE(image.pixelColor(bar->width() - 1, bar->height() - 1), barColor);
    }

    void dropDown_data()
    {
        QTest::addColumn<bool>("hovered");
        QTest::newRow("item at rest") << false;
        QTest::newRow("item under the pointer") << true;
    }

    void dropDown()
    {
        QFETCH(bool, hovered);
        QMenu *menu = m_menu->n1;
        m_menu->bar->setActiveAction(menu->menuAction());
        QTRY_VERIFY(menu->isVisible());
        menu->setActiveAction(hovered ? m_menu->n2 : nullptr);
        const QImage image = menu->grab().toImage();
        const int w = image.width();
        const int h = image.height();
        const QRect item = menu->actionGeometry(m_menu->n2);

        // Frame: outline, then a 2-px margin, white except at the left.
        for (const QPoint &p : {QPoint(0, 0), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(0, h - 1)})
            QCOMPARE(image.pixelColor(p), kDropOutline);
        for (const QPoint &p : {QPoint(w / 2, 1), QPoint(w / 2, 2), QPoint(w - 2, h / 2),
                 QPoint(w - 3, h / 2), QPoint(w / 2, h - 2), QPoint(w / 2, h - 3)})
            QCOMPARE(image.pixelColor(p), kWhite);
        for (const QPoint &p : {QPoint(1, 1), QPoint(2, h / 2), QPoint(1, h - 2)})
            QCOMPARE(image.pixelColor(p), kStrip);

        // The item spans the inner width.
        QCOMPARE(item.left(), 3);
        QCOMPARE(item.right(), w - 4);

        if (hovered) {
            QCOMPARE(image.pixelColor(item.topLeft()), kHotFrame);
            QCOMPARE(image.pixelColor(item.bottomRight()), kHotFrame);
            QCOMPARE(image.pixelColor(item.topLeft() + QPoint(1, 1)), kHotFill);
            QCOMPARE(image.pixelColor(item.right() - 1, item.top() + 1), kHotFill);
        } else {
            // The strip: the frame's left margin plus the image column, 10 px in all.
            for (int x = 1; x <= kStripWidth; ++x)
                QCOMPARE(image.pixelColor(x, item.center().y()), kStrip);
            QCOMPARE(image.pixelColor(kStripWidth + 1, item.top()), kWhite);
            QCOMPARE(image.pixelColor(item.right(), item.bottom()), kWhite);
        }

        // Caption 12 px from the item's left edge, in the menu-text colour.
        const QColor background = hovered ? kHotFill : kWhite;
        const QRect captionArea = item.adjusted(kStripWidth, 1, -1, -1);
        const int left = firstInkColumn(image, captionArea, background, true);
        QVERIFY2(left >= item.left() + 12 && left <= item.left() + 14, qPrintable(QString::number(left)));
    }

    void altWithALetterOpensNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("n1Caption");
        QTest::newRow("Alt+Ф") << kCyrillicEf << QStringLiteral("ФАЙЛ");
        QTest::newRow("Alt+F") << int(Qt::Key_F) << QStringLiteral("ФАЙЛ");
        QTest::newRow("Alt+О") << 0x041E << QStringLiteral("ФАЙЛ");
        // A marker put in later, as a desktop's accelerator manager may, is dropped.
        QTest::newRow("Alt+Ф, marker added") << kCyrillicEf << QStringLiteral("&ФАЙЛ");
    }

    void altWithALetterOpensNothing()
    {
        QFETCH(int, key);
        QFETCH(QString, n1Caption);
        m_menu->n1->menuAction()->setText(n1Caption);
        QCOMPARE(m_menu->n1->menuAction()->text(), QStringLiteral("ФАЙЛ"));
        QSignalSpy triggered(m_menu->bar, &QMenuBar::triggered);
        QSignalSpy shown(m_menu->n1, &QMenu::aboutToShow);

        const QString text = QChar(key).toLower();
        QTest::sendKeyEvent(QTest::Click, m_menu->edit, Qt::Key(key), text, Qt::AltModifier);

        QCOMPARE(shown.count(), 0);
        QCOMPARE(triggered.count(), 0);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!m_menu->bar->activeAction());
        QVERIFY(m_menu->edit->hasFocus());
    }

    void keyAloneReachesTheBar_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F10") << int(Qt::Key_F10) << int(Qt::NoModifier);
        QTest::newRow("Alt") << int(Qt::Key_Alt) << int(Qt::AltModifier);
    }

    void keyAloneReachesTheBar()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QTest::keyClick(m_menu->edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(m_menu->bar->activeAction(), m_menu->n1->menuAction());
        QVERIFY(m_menu->bar->hasFocus());
        QVERIFY(!m_menu->n1->isVisible());

        // The first item shows as selected.
        const QImage image = m_menu->bar->grab().toImage();
        const QRect item = m_menu->bar->actionGeometry(m_menu->n1->menuAction());
        QCOMPARE(image.pixelColor(item.topLeft()), kHotFrame);

        // Esc leaves the bar and gives the focus back; so does the same key again.
        QTest::keyClick(m_menu->bar, Qt::Key_Escape);
        QVERIFY(!m_menu->bar->activeAction());
        QVERIFY(m_menu->edit->hasFocus());

        QTest::keyClick(m_menu->edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(m_menu->bar->activeAction());
        QTest::keyClick(m_menu->bar, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!m_menu->bar->activeAction());
        QVERIFY(m_menu->edit->hasFocus());
    }

    void f10ThenArrowsAndEnter_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("triggered"); // object name of the action, or empty
        QTest::addColumn<bool>("dropDownShown");
        QTest::newRow("Right Enter") << QList<int> {Qt::Key_Right, Qt::Key_Return} << QStringLiteral("N3")
                                     << false;
        QTest::newRow("Left Enter") << QList<int> {Qt::Key_Left, Qt::Key_Return} << QStringLiteral("N4")
                                    << false;
        QTest::newRow("Right Right Enter")
            << QList<int> {Qt::Key_Right, Qt::Key_Right, Qt::Key_Return} << QStringLiteral("N4") << false;
        QTest::newRow("Down") << QList<int> {Qt::Key_Down} << QString() << true;
        QTest::newRow("Enter, Enter")
            << QList<int> {Qt::Key_Return, Qt::Key_Return} << QStringLiteral("N2") << false;
    }

    void f10ThenArrowsAndEnter()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, triggered);
        QFETCH(bool, dropDownShown);
        m_menu->n2->setObjectName(QStringLiteral("N2"));
        m_menu->n3->setObjectName(QStringLiteral("N3"));
        m_menu->n4->setObjectName(QStringLiteral("N4"));
        QStringList fired;
        for (QAction *action : {m_menu->n2, m_menu->n3, m_menu->n4})
            connect(action, &QAction::triggered, action, [&fired, action] { fired << action->objectName(); });

        QTest::keyClick(m_menu->edit, Qt::Key_F10);
        for (int key : keys) {
            QWidget *target = QApplication::activePopupWidget();
            QTest::keyClick(target ? target : m_menu->bar, Qt::Key(key));
        }
        QTRY_COMPARE(fired, triggered.isEmpty() ? QStringList() : QStringList {triggered});
        QCOMPARE(m_menu->n1->isVisible(), dropDownShown);
    }

private:
    std::unique_ptr<MenuWindow> m_menu;
};

QTEST_MAIN(TestXPMenu)
#include "tst_xp_menu.moc"
