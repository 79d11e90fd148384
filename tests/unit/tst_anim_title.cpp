#include "ui/common/fonts.h"
#include "ui/main_window/anim_title.h"

#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kTitle
    = QStringLiteral("ВИДЕОЛЕКЦИИ ПО ДИСЦИПЛИНЕ \"ВЕЛТ\", АВТОР ТАЛЬМИРОВА Р.Д., КОРВЕЛЬ-2008");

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
    window.setWindowTitle(u"stored"_s);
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
    window.setWindowTitle(u"stored"_s);
    ui::AnimTitle anim(&window);
    anim.setTitle(kTitle);
    QVERIFY(!anim.isEnabled());
    anim.setEnabled(true);
    QVERIFY(anim.isEnabled());
    QTRY_VERIFY(window.windowTitle().startsWith(u"ВИД"_s));
    anim.setEnabled(false);
    const QString stopped = window.windowTitle();
    QTest::qWait(3 * ui::AnimTitle::kDelayMs);
    QCOMPARE(window.windowTitle(), stopped);
}

QTEST_MAIN(TestAnimTitle)
#include "tst_anim_title.moc"
