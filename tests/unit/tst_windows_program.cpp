#include "lessons/windows_program.h"
#include "tests/fixtures/pe_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using fixtures::peImage;

class TestWindowsProgram final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void recognisesPeHeaders_data();
    void recognisesPeHeaders();
    void machineField_data();
    void machineField();
    void onlyRegularFiles();
    void wineOnPath();
    void wine32Part_data();
    void wine32Part();

private:
    QTemporaryDir m_dir;
};

void TestWindowsProgram::recognisesPeHeaders_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("windows");

    QByteArray pointsElsewhere = peImage();
    pointsElsewhere.replace(0x80, 2, "NE");
    QByteArray lowOffset = peImage();
    qToLittleEndian<quint32>(0x20, lowOffset.data() + 0x3C);
    lowOffset.replace(0x20, 4, QByteArray("PE\0\0", 4));
    // The offset's fourth byte puts the header 16 MiB on, past the end; the
    // three bytes below it alone would point at a good one.
    QByteArray highByte = peImage();
    highByte[0x3F] = '\x01';

    QTest::newRow("32-bit") << peImage(0x80, 0x14C) << true;
    QTest::newRow("64-bit") << peImage(0x80, 0x8664) << true;
    QTest::newRow("header right after the DOS header") << peImage(0x40) << true;
    QTest::newRow("signature is the file's last bytes") << peImage().left(0x84) << true;
    QTest::newRow("MZ only") << QByteArray("MZ") << false;
    QTest::newRow("DOS program") << peImage(0).append(QByteArray(200, '\x90')) << false;
    QTest::newRow("offset below 64") << lowOffset << false;
    QTest::newRow("offset past the end") << peImage(0x80).left(0x60) << false;
    QTest::newRow("offset near 4 GiB") << peImage(0xFFFFFFF0u) << false;
    QTest::newRow("truncated signature") << peImage().left(0x82) << false;
    QTest::newRow("other signature") << pointsElsewhere << false;
    QTest::newRow("offset in four bytes") << highByte << false;
    QTest::newRow("lower-case mz") << QByteArray(peImage()).replace(0, 2, "mz") << false;
    QTest::newRow("M only") << QByteArray(peImage()).replace(0, 2, "Mz") << false;
    QTest::newRow("Z only") << QByteArray(peImage()).replace(0, 2, "mZ") << false;
    QTest::newRow("ELF") << QByteArray("\x7f"
                                       "ELF\x02\x01\x01")
                                .append(QByteArray(120, '\0'))
                         << false;
    QTest::newRow("script") << QByteArray("#!/bin/sh\necho MZ\n").append(QByteArray(100, ' ')) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestWindowsProgram::recognisesPeHeaders()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, windows);
    QFile file(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".exe")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    // Without any permission bit: we only read it, as root or as its owner.
    QVERIFY(file.setPermissions(QFile::ReadOwner));
    QCOMPARE(lessons::isWindowsProgram(QFile::encodeName(file.fileName())), windows);
}

void TestWindowsProgram::machineField_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("machine");

    QTest::newRow("32-bit") << peImage(0x80, 0x14C) << 0x14C;
    QTest::newRow("64-bit") << peImage(0x80, 0x8664) << 0x8664;
    QTest::newRow("ARM64") << peImage(0x40, 0xAA64) << 0xAA64;
    QTest::newRow("ends after the signature") << peImage().left(0x84) << 0;
    QTest::newRow("ends inside the field") << peImage().left(0x85) << 0;
    QTest::newRow("no Windows program") << peImage(0x80).left(0x60) << -1;
}

void TestWindowsProgram::machineField()
{
    QFETCH(QByteArray, content);
    QFETCH(int, machine);
    QFile file(m_dir.filePath(QStringLiteral("machine-") + QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    QCOMPARE(lessons::windowsMachine(QFile::encodeName(file.fileName())), machine);
}

void TestWindowsProgram::onlyRegularFiles()
{
    const QByteArray dir = QFile::encodeName(m_dir.filePath(QStringLiteral("folder.exe")));
    QVERIFY(::mkdir(dir.constData(), 0755) == 0);
    QVERIFY(!lessons::isWindowsProgram(dir));
    // A FIFO must neither pass nor stall the check: nobody writes to it.
    const QByteArray fifo = QFile::encodeName(m_dir.filePath(QStringLiteral("fifo.exe")));
    QVERIFY(::mkfifo(fifo.constData(), 0644) == 0);
    QVERIFY(!lessons::isWindowsProgram(fifo));
    QVERIFY(!lessons::isWindowsProgram(QFile::encodeName(m_dir.filePath(QStringLiteral("missing.exe")))));
}

void TestWindowsProgram::wineOnPath()
{
    const QByteArray saved = qgetenv("PATH");
    const QString root = m_dir.filePath(QStringLiteral("path"));
    for (const char *folder : {"/plain", "/noexec", "/dir", "/good", "/later"})
        QVERIFY(QDir().mkpath(root + QLatin1String(folder)));
    auto put = [&](const char *folder, QFile::Permissions permissions) {
        QFile wine(root + QLatin1String(folder) + QStringLiteral("/wine"));
        return wine.open(QIODevice::WriteOnly) && wine.setPermissions(permissions);
    };
    QVERIFY(put("/noexec", QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/dir/wine")));
    QVERIFY(put("/good", QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(put("/later", QFile::ReadOwner | QFile::ExeOwner));
    // The current directory holds a wine too; a relative or empty entry must not reach it.
    const QString saveCwd = QDir::currentPath();
    QDir::setCurrent(root + QStringLiteral("/good"));

    const QByteArray r = QFile::encodeName(root);
    const QByteArray withWine
        = ":.:good:" + r + "/plain:" + r + "/noexec:" + r + "/dir:" + r + "/good:" + r + "/later";
    const QByteArray withoutWine = ":.:" + r + "/plain";
    qputenv("PATH", withWine);
    const QByteArray found = lessons::wineOnPath();
    qputenv("PATH", withoutWine);
    const QByteArray none = lessons::wineOnPath();

    QDir::setCurrent(saveCwd);
    qputenv("PATH", saved);
    QCOMPARE(found, r + "/good/wine");
    QCOMPARE(none, QByteArray());
}

void TestWindowsProgram::wine32Part_data()
{
    QTest::addColumn<QByteArrayList>("files"); // below the folder of bin/wine; '+' marks executable
    QTest::addColumn<int>("part");

    using lessons::Wine32;
    QTest::newRow("Debian, wine64 only") << QByteArrayList {"+lib/wine/wine64"} << int(Wine32::Missing);
    QTest::newRow("Debian, wine32 and wine64")
        << QByteArrayList {"+lib/wine/wine64", "+lib/wine/wine"} << int(Wine32::Present);
    QTest::newRow("Debian, wine32 only") << QByteArrayList {"+lib/wine/wine"} << int(Wine32::Present);
    QTest::newRow("wine32 loader not executable")
        << QByteArrayList {"+lib/wine/wine64", "lib/wine/wine"} << int(Wine32::Missing);
    QTest::newRow("another layout") << QByteArrayList {"lib/wine/x86_64-unix/ntdll.so"}
                                    << int(Wine32::Unknown);
    QTest::newRow("nothing beside it") << QByteArrayList {} << int(Wine32::Unknown);
}

void TestWindowsProgram::wine32Part()
{
    QFETCH(QByteArrayList, files);
    QFETCH(int, part);
    const QString root
        = m_dir.filePath(QStringLiteral("wine32-") + QString::fromLatin1(QTest::currentDataTag()));
    files.append("+bin/wine");
    for (QByteArray file : files) {
        const bool executable = file.startsWith('+');
        if (executable)
            file.remove(0, 1);
        const QString path = root + u'/' + QString::fromLatin1(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.setPermissions(QFile::ReadOwner | (executable ? QFile::ExeOwner : QFile::Permissions())));
    }
    QCOMPARE(int(lessons::wine32Part(QFile::encodeName(root) + "/bin/wine")), part);
}

QTEST_GUILESS_MAIN(TestWindowsProgram)
#include "tst_windows_program.moc"
