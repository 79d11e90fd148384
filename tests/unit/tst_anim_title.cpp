#include "tests/support/timer_period.h"
#include "ui/common/fonts.h"
#include "ui/main_window/anim_title.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kTitle
    = QStringLiteral("ВИДЕОЛЕКЦИИ ПО ДИСЦИПЛИНЕ \"ВЕЛТ\", АВТОР ТАЛЬМИРОВА Р.Д., КОРВЕЛЬ-2008");

// When each change of a window's caption arrived, in ms since the filter was made.
class TitleChanges : public QObject {
public:
    explicit TitleChanges(QWidget *window)
    {
        m_clock.start();
        window->installEventFilter(this);
    }
    QList<qint64> times;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowTitleChange)
            times.append(m_clock.elapsed());
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_clock;
};

} // namespace

class TestAnimTitle final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void courseTitle_data();
    void courseTitle();
    void cycle_data();
    void cycle();
    void captionKeptUntilFirstTick();
    void timerTicks();
    void typesFiftyMillisecondsACharacter();
};

void TestAnimTitle::initTestCase()
{
    ui::installFontSubstitutions();
}

void TestAnimTitle::courseTitle_data()
{
    QTest::addColumn<int>("tick");
    QTest::addColumn<QString>("caption");

    QTest::newRow("1") << 1 << QStringLiteral("В");
    QTest::newRow("35") << 35 << kTitle.left(35);
    QTest::newRow("69") << 69 << kTitle;
    QTest::newRow("70") << 70 << kTitle;
    QTest::newRow("71") << 71 << kTitle.left(68);
    QTest::newRow("138") << 138 << QStringLiteral("В");
    QTest::newRow("139") << 139 << QString();
    QTest::newRow("140") << 140 << QString();
    QTest::newRow("141") << 141 << QStringLiteral("В");
    QTest::newRow("second cycle, 209") << 209 << kTitle;
    QTest::newRow("second cycle, 280") << 280 << QString();
}

void TestAnimTitle::courseTitle()
{
    QFETCH(int, tick);
    QFETCH(QString, caption);

    QCOMPARE(kTitle.size(), 69);
    QWidget window;
    ui::AnimTitle title(&window);
    title.setTitle(kTitle);
    for (int i = 0; i < tick; ++i)
        title.tick();
    QCOMPARE(title.text(), caption);
    QCOMPARE(window.windowTitle(), caption);
}

void TestAnimTitle::cycle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("captions"); // one cycle, then the next cycle's first tick

    QTest::newRow("one character") << QStringLiteral("Ж")
                                   << QStringList {u"Ж"_s, u"Ж"_s, QString(), QString(), u"Ж"_s};
    QTest::newRow("empty") << QString() << QStringList {QString(), QString(), QString()};

    // A letter outside the basic plane (a surrogate pair) and a letter with a
    // combining accent each count as one character.
    const QString pair = QStringLiteral("\U0001D49C");
    const QString accented = QStringLiteral("e\u0301");
    QTest::newRow("surrogate pair and combining mark")
        << (u"a"_s + pair + accented + u"b"_s)
        << QStringList {u"a"_s, u"a"_s + pair, u"a"_s + pair + accented, u"a"_s + pair + accented + u"b"_s,
               u"a"_s + pair + accented + u"b"_s, u"a"_s + pair + accented, u"a"_s + pair, u"a"_s, QString(),
               QString(), u"a"_s};
    QTest::newRow("starts with a combining sequence")
        << (accented + accented)
        << QStringList {
               accented, accented + accented, accented + accented, accented, QString(), QString(), accented};
}

void TestAnimTitle::cycle()
{
    QFETCH(QString, title);
    QFETCH(QStringList, captions);

    QWidget window;
    window.setWindowTitle(u"initial"_s);
    ui::AnimTitle anim(&window);
    anim.setTitle(title);
    QStringList seen;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        anim.tick();
        QCOMPARE(window.windowTitle(), anim.text());
        seen.append(anim.text());
    }
    QCOMPARE(seen, captions);
}

void TestAnimTitle::captionKeptUntilFirstTick()
{
    QWidget window;
    window.setWindowTitle(kTitle.left(35));
    ui::AnimTitle anim(&window);
    anim.setTitle(kTitle);
    QCOMPARE(anim.text(), QString());
    QCOMPARE(window.windowTitle(), kTitle.left(35));

    // A new title mid-cycle starts typing from the beginning.
    for (int i = 0; i < 75; ++i)
        anim.tick();
    anim.setTitle(u"xy"_s);
    anim.tick();
    QCOMPARE(window.windowTitle(), u"x"_s);
}

void TestAnimTitle::timerTicks()
{
    QWidget window;
    window.setWindowTitle(u"initial"_s);
    ui::AnimTitle anim(&window);
    anim.setTitle(kTitle);
    QVERIFY(!anim.isEnabled());
    anim.setEnabled(true);
    QVERIFY(anim.isEnabled());
    QTRY_VERIFY(window.windowTitle().startsWith(u"ВИД"_s));
    anim.setEnabled(false);
    QVERIFY(!anim.isEnabled());
    // That nothing ticks on is watched for three intervals: a timer left running
    // ticks in each. A busy machine may delay that tick past the watch, which
    // lets a fault pass once but never fails a good build.
    const QString stopped = window.windowTitle();
    QTest::qWait(3 * ui::AnimTitle::kDelayMs);
    QCOMPARE(window.windowTitle(), stopped);
}

void TestAnimTitle::typesFiftyMillisecondsACharacter()
{
    // The typing speed is the design's 50 ms a step, whatever the code's constant says.
    constexpr qint64 kDesignMs = 50;
    constexpr int kIntervals = 40;
    QWidget window;
    ui::AnimTitle anim(&window);
    anim.setTitle(kTitle);
    TitleChanges changes(&window);
    anim.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(changes.times.size() > kIntervals, 30000);
    const QString mismatch = support::periodMismatch(changes.times.first(kIntervals + 1), kDesignMs);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

QTEST_MAIN(TestAnimTitle)
#include "tst_anim_title.moc"
