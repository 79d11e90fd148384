/*
 * Checks the clock's cells, text, colours and timer, and how little of it a tick repaints. Tests
 * put a time of their own behind setTimeSource(), then call tick() to make the clock read it, or
 * leave that to the clock's timer. Shown joins a visible clock to a paint recorder, so that a test
 * can move the time and get back the region painted for it. The font substitutions are installed
 * before any test, since cell sizes come from the font's metrics.
 */
#include "tests/support/paint_recorder.h"
#include "tests/support/timer_period.h"
#include "ui/common/fonts.h"
#include "ui/main_window/clock.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Fixed colours for the face and the two bevel shades, so that pixels can be compared with known
// values whatever the desktop's theme.
QPalette testPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Button, QColor(212, 208, 200));
    palette.setColor(QPalette::Light, QColor(255, 255, 255));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    return palette;
}

// Expected for the digits under testPalette(), which sets no role to this colour.
constexpr QRgb kDigitColor = qRgb(0, 83, 208);

} // namespace

class TestClock final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cellRect_data();
    void cellRect();
    void layoutInFaceFont();
    void timeSeparator_data();
    void timeSeparator();
    void faceText_data();
    void faceText();
    void repaintsOnlyChangedCells_data();
    void repaintsOnlyChangedCells();
    void localeChange();
    void paletteChange();
    void face();
    void cellsShowTheTime();
    void ticksByTimer();
    void asksTheTimeEveryFourHundredFiftyMs();

private:
    // A clock on screen whose time the test controls. The recorder points at the clock, so it is
    // declared after it and destroyed first.
    struct Shown {
        ui::Clock clock;
        QTime now;
        support::PaintRecorder recorder {&clock};
        explicit Shown(QTime start);
        QRegion repaintedAfter(QTime next);
    };
};

TestClock::Shown::Shown(QTime start)
    : now(start)
{
    // Captures this, so the Shown must stay where it was built for as long as the clock may ask
    // for the time.
    clock.setTimeSource([this] { return now; });
    clock.setPalette(testPalette());
    clock.resize(241, 33);
    // Reads the start time before the window shows, so the first paint already has it and a later
    // tick is compared with it.
    clock.tick();
    clock.show();
    // A window that is not exposed gets no paint events, and each region test would then see
    // nothing. A constructor cannot pass a QVERIFY failure on to the test, hence qFatal.
    if (!QTest::qWaitForWindowExposed(&clock))
        qFatal("clock window not exposed");
}

// The first flush delivers repaints still pending from earlier steps, and clear() drops them; the
// second delivers what this tick asked for. Without the first, old repaints would be counted as
// the tick's own.
QRegion TestClock::Shown::repaintedAfter(QTime next)
{
    support::flushRepaints();
    recorder.clear();
    now = next;
    clock.tick();
    support::flushRepaints();
    return recorder.painted;
}

void TestClock::initTestCase()
{
    // Qt Test calls this once before the other tests. Without it the face font could resolve to
    // another family, and the expected cell sizes would not hold.
    ui::installFontSubstitutions();
}

void TestClock::cellRect_data()
{
    QTest::addColumn<QSize>("digit");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRect>("cell");

    // left = (2 + 239 - 8w) div 2, top = (2 + 31 - h) div 2
    QTest::newRow("first") << QSize(9, 16) << 0 << QRect(84, 8, 9, 16);
    // With w = 9 and h = 16: (241 - 72) div 2 = 84, plus seven cells of 9 gives 147; the top is
    // (33 - 16) div 2 = 8.
    QTest::newRow("last") << QSize(9, 16) << 7 << QRect(147, 8, 9, 16);
    QTest::newRow("odd remainder") << QSize(10, 15) << 3 << QRect(80 + 30, 9, 10, 15);
    // Division rounds toward zero: 241 - 248 = -7 gives -3, not -4, and 33 - 40 gives -3 for the
    // top as well. Text larger than the box sticks out on both sides rather than being moved
    // inside.
    QTest::newRow("wider than the box") << QSize(31, 40) << 0 << QRect(-3, -3, 31, 40);
}

void TestClock::cellRect()
{
    QFETCH(QSize, digit);
    QFETCH(int, index);
    QFETCH(QRect, cell);
    QCOMPARE(ui::Clock::cellRect(index, digit), cell);
}

void TestClock::layoutInFaceFont()
{
    const QFont font = ui::Clock::faceFont();
    // QFontInfo tells which font was really matched, where QFont would only repeat what was asked
    // for.
    QCOMPARE(QFontInfo(font).family(), u"DejaVu Sans"_s);
    QVERIFY(QFontInfo(font).bold());
    QCOMPARE(QFontInfo(font).pixelSize(), 13);

    // Cells of 9 x 15, the advance of '8' and the line height of that face.
    ui::Clock clock;
    clock.resize(241, 33);
    // The line height of 15 gives (33 - 15) div 2 = 9 for the top. The eight cells take 72 px,
    // from x = 84 to 155.
    QCOMPARE(clock.cellRect(0), QRect(84, 9, 9, 15));
    QCOMPARE(clock.cellRect(1), QRect(93, 9, 9, 15));
    QCOMPARE(clock.cellRect(7), QRect(147, 9, 9, 15));
    // The block sits inside the inner area (2, 2)-(239, 31).
    QVERIFY(QRect(2, 2, 237, 29).contains(clock.cellRect(0).united(clock.cellRect(7))));
}

void TestClock::timeSeparator_data()
{
    // The separator is what stands between the hour and the minutes, with quotes taken off:
    // HH'.'mm gives a dot. Letters and spaces do not count, so HH 'h' mm falls back to the colon.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QChar>("separator");

    QTest::newRow("24 h") << u"HH:mm"_s << QChar(u':');
    QTest::newRow("12 h") << u"h:mm AP"_s << QChar(u':');
    QTest::newRow("dot") << u"H.mm"_s << QChar(u'.');
    QTest::newRow("quoted dot") << u"HH'.'mm"_s << QChar(u'.');
    QTest::newRow("quoted letter only") << u"HH 'h' mm"_s << QChar(u':');
    // The text before the hour must be passed over, or the space after AP would be looked at
    // instead of the dash.
    QTest::newRow("prefix before the hour") << u"AP h-mm"_s << QChar(u'-');
    // The dot here divides minutes from seconds. Without an hour it does not count, and the colon
    // is used.
    QTest::newRow("no hour") << u"mm.ss"_s << QChar(u':');
    QTest::newRow("empty") << QString() << QChar(u':');
    QTest::newRow("Russian") << QLocale(QLocale::Russian).timeFormat(QLocale::ShortFormat) << QChar(u':');
    QTest::newRow("Finnish") << QLocale(QLocale::Finnish).timeFormat(QLocale::ShortFormat) << QChar(u'.');
}

void TestClock::timeSeparator()
{
    QFETCH(QString, format);
    QFETCH(QChar, separator);
    QCOMPARE(ui::Clock::timeSeparator(format), separator);
}

void TestClock::faceText_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");

    // Two digits for each part, so the text always has eight characters, one for each cell.
    QTest::newRow("leading zeros") << QTime(9, 5, 7) << QChar(u':') << u"09:05:07"_s;
    QTest::newRow("midnight") << QTime(0, 0, 0) << QChar(u':') << u"00:00:00"_s;
    QTest::newRow("24 h, no AM/PM") << QTime(23, 59, 59) << QChar(u':') << u"23:59:59"_s;
    QTest::newRow("dot") << QTime(14, 0, 0) << QChar(u'.') << u"14.00.00"_s;
}

void TestClock::faceText()
{
    QFETCH(QTime, time);
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QCOMPARE(ui::Clock::faceText(time, separator), text);
}

void TestClock::repaintsOnlyChangedCells_data()
{
    QTest::addColumn<QTime>("from");
    QTest::addColumn<QTime>("to");
    // Cells count from the left of HH:mm:ss: 0 and 1 the hour, 3 and 4 the minutes, 6 and 7 the
    // seconds, 2 and 5 the separators.
    QTest::addColumn<QList<int>>("cells"); // empty with whole: the whole box
    QTest::addColumn<bool>("whole");

    QTest::newRow("second") << QTime(9, 5, 7) << QTime(9, 5, 8) << QList<int> {7} << false;
    QTest::newRow("same second") << QTime(9, 5, 7) << QTime(9, 5, 7) << QList<int> {} << false;
    // 09:05:59 to 09:06:00 changes the characters in cells 4, 6 and 7; the 0 in cell 3 stays and
    // must not be repainted.
    QTest::newRow("minute") << QTime(9, 5, 59) << QTime(9, 6, 0) << QList<int> {4, 6, 7} << false;
    QTest::newRow("ten minutes") << QTime(9, 9, 59) << QTime(9, 10, 0) << QList<int> {3, 4, 6, 7} << false;
    // A new hour repaints the whole box even where fewer characters differ: 11:59:59 to 12:00:00
    // keeps the 1 in cell 0.
    QTest::newRow("hour 9 to 10") << QTime(9, 59, 59) << QTime(10, 0, 0) << QList<int> {} << true;
    QTest::newRow("hour 11 to 12") << QTime(11, 59, 59) << QTime(12, 0, 0) << QList<int> {} << true;
    QTest::newRow("hour 13 to 14") << QTime(13, 59, 59) << QTime(14, 0, 0) << QList<int> {} << true;
    QTest::newRow("midnight") << QTime(23, 59, 59) << QTime(0, 0, 0) << QList<int> {} << true;
}

void TestClock::repaintsOnlyChangedCells()
{
    QFETCH(QTime, from);
    QFETCH(QTime, to);
    QFETCH(QList<int>, cells);
    QFETCH(bool, whole);

    Shown shown(from);
    // Stays empty for the row with the same second, so that a tick without a change must cause no
    // painting at all.
    QRegion expected;
    for (const int i : cells)
        expected += shown.clock.cellRect(i);
    if (whole)
        expected = shown.clock.rect();
    QCOMPARE(shown.repaintedAfter(to), expected);
    // The text must have moved on as well, so a tick that repaints the right cells with an old
    // time fails here.
    QCOMPARE(shown.clock.text(), ui::Clock::faceText(to, u':'));
}

void TestClock::localeChange()
{
    Shown shown(QTime(9, 5, 7));
    QCOMPARE(shown.clock.text(), u"09:05:07"_s);
    shown.recorder.painted = QRegion();
    shown.clock.setLocale(QLocale(QLocale::Finnish));
    // The repaint comes later through the event loop, so the test waits for it. All cells may look
    // different with a new separator, and the whole box is expected.
    QTRY_COMPARE(shown.recorder.painted, QRegion(shown.clock.rect()));
    QCOMPARE(shown.clock.text(), u"09.05.07"_s);

    // The next tick keeps the new separator and repaints only the second.
    QCOMPARE(shown.repaintedAfter(QTime(9, 5, 8)), QRegion(shown.clock.cellRect(7)));
    QCOMPARE(shown.clock.text(), u"09.05.08"_s);
}

void TestClock::paletteChange()
{
    Shown shown(QTime(9, 5, 7));
    // Drops the repaints of the start, so that the region below comes from the palette change
    // alone.
    support::flushRepaints();
    shown.recorder.clear();
    QPalette palette = testPalette();
    palette.setColor(QPalette::Button, QColor(10, 20, 30));
    shown.clock.setPalette(palette);
    QTRY_COMPARE(shown.recorder.painted, QRegion(shown.clock.rect()));
    const QImage image = shown.clock.grab().toImage();
    // This point lies on the bare face, below the bevels and above the cells, which start at y =
    // 9.
    QCOMPARE(image.pixel(120, 3), qRgb(10, 20, 30));
    // Behind the digits too: no cell may keep the old face.
    for (int i = 0; i < ui::Clock::kCells; ++i) {
        const QRect cell = shown.clock.cellRect(i);
        QCOMPARE(image.pixel(cell.topLeft()), qRgb(10, 20, 30));
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            // Searches the whole cell, since the old face colour could survive between the strokes
            // of a digit and not only in its corner.
            for (int x = cell.left(); x <= cell.right(); ++x)
                QVERIFY2(image.pixel(x, y) != qRgb(212, 208, 200), qPrintable(u"cell %1"_s.arg(i)));
        }
    }
}

void TestClock::face()
{
    ui::Clock clock;
    clock.setPalette(testPalette());
    clock.resize(241, 33);
    QTime now(9, 5, 7);
    clock.setTimeSource([&now] { return now; });
    clock.tick();
    // grab() renders the widget without its being shown, so this test needs no exposed window.
    const QImage image = clock.grab().toImage();
    const QRgb face = qRgb(212, 208, 200);
    const QRgb light = qRgb(255, 255, 255);
    const QRgb dark = qRgb(128, 128, 128);

    struct Sample {
        QPoint at;
        QRgb colour;
    };
    // Each bevel is one pixel wide, and the corners where light meets dark belong to the bottom
    // and right lines. The outer light line thus ends at x = 239, with (240, 0) already dark; the
    // inner dark line ends at 238, with (239, 1) already light.
    const Sample samples[] = {
        // outer bevel, raised
        {{0, 0}, light},
        {{120, 0}, light},
        {{239, 0}, light},
        {{0, 16}, light},
        {{0, 31}, light},
        {{240, 0}, dark},
        {{240, 16}, dark},
        {{0, 32}, dark},
        {{120, 32}, dark},
        {{240, 32}, dark},
        // inner bevel, lowered
        {{1, 1}, dark},
        {{120, 1}, dark},
        {{238, 1}, dark},
        {{1, 16}, dark},
        {{1, 30}, dark},
        {{239, 1}, light},
        {{239, 16}, light},
        {{1, 31}, light},
        {{120, 31}, light},
        {{239, 31}, light},
        // face
        {{2, 2}, face},
        {{238, 30}, face},
        {{20, 16}, face},
        {{220, 16}, face},
    };
    for (const Sample &s : samples)
        QVERIFY2(image.pixel(s.at) == s.colour,
            qPrintable(u"at %1,%2: %3"_s.arg(s.at.x()).arg(s.at.y()).arg(image.pixel(s.at), 8, 16)));

    // Every digit is drawn in the clock's own colour inside its cell.
    for (const int i : {0, 1, 3, 4, 6, 7}) {
        // One pixel of the exact colour is enough, as smoothing blends the edges of the strokes
        // with the face. Cells 2 and 5 hold the separators and are left out.
        const QRect cell = clock.cellRect(i);
        bool found = false;
        for (int y = cell.top(); y <= cell.bottom() && !found; ++y) {
            for (int x = cell.left(); x <= cell.right() && !found; ++x)
                found = image.pixel(x, y) == kDigitColor;
        }
        QVERIFY2(found, qPrintable(u"cell %1"_s.arg(i)));
    }
    // Nothing is drawn between the text block and the bevels.
    const QRect block = clock.cellRect(0).united(clock.cellRect(7));
    // Runs over x 2 to 238 and y 2 to 30, the area inside both bevels.
    for (int y = 2; y < 31; ++y) {
        for (int x = 2; x < 239; ++x) {
            if (!block.contains(x, y))
                QVERIFY2(image.pixel(x, y) == face, qPrintable(u"at %1,%2"_s.arg(x).arg(y)));
        }
    }
}

// Each cell as the text would be drawn straight onto the face, through ticks
// that bring characters back: a cell must never show another one's character.
void TestClock::cellsShowTheTime()
{
    ui::Clock clock;
    clock.setPalette(testPalette());
    clock.resize(241, 33);
    QTime now;
    clock.setTimeSource([&now] { return now; });
    // The last time repeats the first after two others, so characters return to cells that have
    // shown something else in between.
    for (const QTime time : {QTime(9, 5, 7), QTime(10, 0, 0), QTime(23, 59, 58), QTime(9, 5, 7)}) {
        now = time;
        clock.tick();
        // Images of different formats do not compare equal, so the grab is brought to the format
        // of the expected image.
        const QImage image = clock.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage expected(image.size(), QImage::Format_RGB32);
        expected.fill(QColor(212, 208, 200));
        {
            QPainter painter(&expected);
            painter.setFont(ui::Clock::faceFont());
            painter.setPen(QColor(kDigitColor));
            for (int i = 0; i < ui::Clock::kCells; ++i)
                painter.drawText(clock.cellRect(i), Qt::AlignCenter, clock.text().mid(i, 1));
        }
        // Compared cell by cell, because the expected image has no bevels and would differ from
        // the grab as a whole.
        for (int i = 0; i < ui::Clock::kCells; ++i) {
            const QRect cell = clock.cellRect(i);
            QVERIFY2(image.copy(cell) == expected.copy(cell),
                qPrintable(u"%1, cell %2"_s.arg(clock.text()).arg(i)));
        }
    }
}

void TestClock::ticksByTimer()
{
    // Neither shown nor ticked by hand: the text can change only if the clock's own timer runs,
    // even while it is hidden.
    ui::Clock clock;
    QTime now(9, 5, 7);
    clock.setTimeSource([&now] { return now; });
    QTRY_COMPARE(clock.text(), u"09:05:07"_s);
    now = QTime(9, 5, 8);
    QTRY_COMPARE(clock.text(), u"09:05:08"_s);
}

void TestClock::asksTheTimeEveryFourHundredFiftyMs()
{
    // The design's period, whatever the code's constant says.
    constexpr qint64 kDesignMs = 450;
    // Eight intervals lie between nine readings, hence the + 1 below.
    constexpr int kIntervals = 8;
    ui::Clock clock;
    QElapsedTimer elapsed;
    elapsed.start();
    QList<qint64> asked;
    // Notes when each reading happens. The time returned never changes, as only the moments of
    // asking matter here.
    clock.setTimeSource([&] {
        asked.append(elapsed.elapsed());
        return QTime(9, 5, 7);
    });
    // Nine readings take about 8 x 450 = 3600 ms, so the long limit leaves room for a slow
    // machine. It also makes sure that first() below has enough entries to take.
    QTRY_VERIFY_WITH_TIMEOUT(asked.size() > kIntervals, 30000);
    const QString mismatch = support::periodMismatch(asked.first(kIntervals + 1), kDesignMs);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

QTEST_MAIN(TestClock)
#include "tst_clock.moc"
