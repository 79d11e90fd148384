#include "ui/common/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFonts final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFamily_data();
    void installedFamily();
    void coveringFacesDrawWithoutFallbacks_data();
    void coveringFacesDrawWithoutFallbacks();
};

void TestFonts::initTestCase()
{
    ui::installFontSubstitutions();
    QFont::insertSubstitution(QStringLiteral("Greek Only Design"), QStringLiteral("Standard Symbols PS"));
    // An installed face with a substitute of its own keeps its own face.
    QFont::insertSubstitution(QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans"));
}

void TestFonts::installedFamily_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("installed");
    QTest::newRow("installed") << u"DejaVu Sans"_s << u"DejaVu Sans"_s;
    QTest::newRow("installed, with a substitute") << u"DejaVu Sans Mono"_s << u"DejaVu Sans Mono"_s;
    QTest::newRow("other letter case") << u"dejavu sans"_s << u"dejavu sans"_s;
    QTest::newRow("substitute") << u"Verdana"_s << u"DejaVu Sans"_s;
    // Two foundries make Z003 here; the database lists it as "Z003 [urw]" and "Z003 [UKWN]".
    QTest::newRow("substitute from two foundries") << u"Monotype Corsiva"_s << u"Z003"_s;
    QTest::newRow("no substitute") << u"No Such Face"_s << u"No Such Face"_s;
    QTest::newRow("prefix of an installed name") << u"DejaVu"_s << u"DejaVu"_s;
}

void TestFonts::installedFamily()
{
    QFETCH(QString, design);
    QFETCH(QString, installed);
    QCOMPARE(ui::installedFamily(design), installed);
}

void TestFonts::coveringFacesDrawWithoutFallbacks_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<bool>("merges");
    QTest::newRow("Verdana's stand-in") << u"Verdana"_s << false;
    QTest::newRow("Corsiva's stand-in") << u"Monotype Corsiva"_s << false;
    QTest::newRow("a face without Cyrillic") << u"Greek Only Design"_s << true;
    QTest::newRow("not installed") << u"No Such Face"_s << true;
}

void TestFonts::coveringFacesDrawWithoutFallbacks()
{
    QFETCH(QString, design);
    QFETCH(bool, merges);
    const QFont font = ui::designFont(design, 19, true, true);
    QCOMPARE(!(font.styleStrategy() & QFont::NoFontMerging), merges);
    QCOMPARE(font.pixelSize(), 19);
    QVERIFY(font.bold());
    QVERIFY(font.italic());
    // Every letter of a caption in the face itself.
    if (!merges) {
        const QFontMetrics metrics(font);
        for (const QChar c : u"Урок 4. Уроки к курсовой работе, ВИДЕОЛЕКЦИИ \"ВЕЛТ\" 2008"_s)
            QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
    }
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
