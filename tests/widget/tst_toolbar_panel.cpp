/*
 * Grabs the toolbar and the panel as images and compares single pixels with colours worked out
 * from a palette set by the tests instead of the desktop's theme. The toolbar is a highlight line
 * above a gradient that runs from the Base colour down to a darkened Button colour, so its
 * expected values rest on darkenLightness, which has a test of its own. The panel tests check
 * which pixels belong to the rounded outline, and then that the four corners mirror one another.
 */
#include "tests/support/near_color.h"
#include "ui/common/fonts.h"
#include "ui/main_window/toolbar.h"
#include "ui/main_window/xp_panel.h"

#include <QtTest>

using support::near;

namespace {

const QColor kHighlight(255, 255, 255);
const QColor kWindow(232, 240, 255);
const QColor kFace(212, 208, 200);
// kFace with its HSL lightness lowered by 10 of 255, hue and saturation kept.
const QColor kDarkFace(203, 198, 189);
const QColor kPanelBorder(215, 216, 184);

// Sets just the roles that the expected colours come from, so a change here also changes the
// toolbar's expected gradient.
QPalette desktopPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Light, kHighlight);
    palette.setColor(QPalette::Base, kWindow);
    palette.setColor(QPalette::Button, kFace);
    return palette;
}

QColor pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace

class TestToolbarPanel final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::installFontSubstitutions(); }

    // HSL lightness is the mean of the largest and smallest channel. For kFace that is (212 + 200)
    // / 2 = 206, lowered to 196; keeping the saturation widens the spread from 12 to 14, which
    // gives 203 and 189. Pure red loses 20 from its one channel, as the mean must fall by 10.
    void darkenLightness_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("grey") << QColor(239, 239, 239) << 10 << QColor(229, 229, 229);
        QTest::newRow("white") << QColor(255, 255, 255) << 10 << QColor(245, 245, 245);
        QTest::newRow("classic face") << kFace << 10 << kDarkFace;
        QTest::newRow("luna face") << QColor(236, 233, 216) << 10 << QColor(229, 225, 203);
        QTest::newRow("pure red") << QColor(255, 0, 0) << 10 << QColor(235, 0, 0);
        // A lightness of 5 stops at 0 instead of going negative.
        QTest::newRow("stops at black") << QColor(5, 5, 5) << 10 << QColor(0, 0, 0);
        QTest::newRow("black") << QColor(0, 0, 0) << 10 << QColor(0, 0, 0);
        QTest::newRow("no change") << kFace << 0 << kFace;
    }

    void darkenLightness()
    {
        QFETCH(QColor, color);
        QFETCH(int, amount);
        QFETCH(QColor, expected);
        const QColor actual = ui::darkenLightness(color, amount);
        QVERIFY2(near(actual, expected, 0), qPrintable(actual.name()));
    }

    void toolbarRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("highlight line") << 0 << kHighlight << 0;
        QTest::newRow("gradient top") << 1 << kWindow << 0;
        // Row 14 is 13 of the 27 steps from row 1 to row 28, so red is 232 - 29 * 13 / 27, about
        // 218. The tolerance leaves room for rounding.
        QTest::newRow("halfway") << 14 << QColor(218, 220, 223) << 1;
        QTest::newRow("gradient bottom") << 28 << kDarkFace << 0;
    }

    void toolbarRows()
    {
        QFETCH(int, row);
        QFETCH(QColor, expected);
        QFETCH(int, tolerance);
        ui::Toolbar toolbar;
        toolbar.setPalette(desktopPalette());
        toolbar.resize(300, 29);
        const QImage image = toolbar.grab().toImage();
        // Both ends and the middle, as the colour depends on the row alone.
        for (int x : {0, 150, 299})
            QVERIFY2(
                near(pixel(image, x, row), expected, tolerance), qPrintable(pixel(image, x, row).name()));
    }

    // The strip is rendered once per size; a resize or a new palette must not
    // show the old rendering.
    void toolbarRerendersOnResizeAndPalette()
    {
        ui::Toolbar toolbar;
        toolbar.setPalette(desktopPalette());
        toolbar.resize(100, 29);
        // Makes a rendering at the small width first. Column 399, read after the resize, lies
        // beyond it.
        toolbar.grab();

        toolbar.resize(400, 29);
        QImage image = toolbar.grab().toImage();
        QCOMPARE(pixel(image, 399, 0), kHighlight);
        QCOMPARE(pixel(image, 399, 28), kDarkFace);

        QPalette palette = desktopPalette();
        palette.setColor(QPalette::Button, QColor(239, 239, 239));
        // The size stays the same, so the palette alone must bring about the new rendering, whose
        // bottom row is 239 - 10 = 229.
        toolbar.setPalette(palette);
        image = toolbar.grab().toImage();
        QCOMPARE(pixel(image, 200, 28), QColor(229, 229, 229));
    }

    void toolbarAtDoubleDensity()
    {
        const ui::ToolbarColors colors = ui::toolbarColors(desktopPalette());
        // Logical row 0 covers device rows 0 and 1, both plain highlight; the gradient fills rows
        // 2 to 57.
        const QImage image = ui::renderToolbar(QSize(20, 29), 2.0, colors);
        QCOMPARE(image.size(), QSize(40, 58));
        QCOMPARE(pixel(image, 5, 0), kHighlight);
        QCOMPARE(pixel(image, 5, 1), kHighlight);
        QVERIFY(near(pixel(image, 5, 2), kWindow, 1));
        QVERIFY(near(pixel(image, 5, 57), kDarkFace, 1));
    }

    // The last column is 399 and the last row 32. Five pixels from a corner the outline lies on
    // the edge, as (5, 0) and (399, 27) show; nearer to it the outline cuts across, so (398, 31)
    // is on the arc while the corner pixel itself is not.
    void panelPixels_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("outline");
        // A panel of 400 x 33.
        QTest::newRow("top edge middle") << QPoint(200, 0) << true;
        QTest::newRow("bottom edge middle") << QPoint(200, 32) << true;
        QTest::newRow("left end") << QPoint(0, 16) << true;
        QTest::newRow("right end") << QPoint(399, 16) << true;
        QTest::newRow("inside right end") << QPoint(398, 16) << false;
        QTest::newRow("inside bottom edge") << QPoint(200, 31) << false;
        QTest::newRow("interior") << QPoint(200, 16) << false;
        QTest::newRow("top-left corner") << QPoint(0, 0) << false;
        QTest::newRow("top-right corner") << QPoint(399, 0) << false;
        QTest::newRow("bottom-left corner") << QPoint(0, 32) << false;
        QTest::newRow("bottom-right corner") << QPoint(399, 32) << false;
        QTest::newRow("beside a corner") << QPoint(1, 0) << false;
        QTest::newRow("top edge near corner") << QPoint(5, 0) << true;
        QTest::newRow("right edge near corner") << QPoint(399, 27) << true;
        QTest::newRow("arc") << QPoint(398, 31) << true;
        QTest::newRow("inside the arc") << QPoint(2, 2) << false;
    }

    void panelPixels()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, outline);
        ui::XPPanel panel;
        panel.setPalette(desktopPalette());
        panel.resize(400, 33);
        const QImage image = panel.grab().toImage();
        // Pixels beyond the rounded corners and pixels of the interior both show the Button
        // colour, so one flag settles the expected value.
        QCOMPARE(pixel(image, point.x(), point.y()), outline ? kPanelBorder : kFace);
    }

    // The outline is symmetric: each corner mirrors the top-left one.
    void panelCornersMirror()
    {
        ui::XPPanel panel;
        panel.setPalette(desktopPalette());
        panel.resize(300, 33);
        const QImage image = panel.grab().toImage();
        // Six by six pixels take in the arc, as the outline has reached the top edge by x = 5.
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                const QColor topLeft = pixel(image, x, y);
                QCOMPARE(pixel(image, 299 - x, y), topLeft);
                QCOMPARE(pixel(image, x, 32 - y), topLeft);
                QCOMPARE(pixel(image, 299 - x, 32 - y), topLeft);
            }
        }
    }
};

QTEST_MAIN(TestToolbarPanel)
#include "tst_toolbar_panel.moc"
