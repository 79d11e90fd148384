#include "ui/common/fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLatin1StringView>

#include <fontconfig/fontconfig.h>

namespace ui {

namespace {

// Where a self-contained course folder keeps the fonts, beside the executable.
constexpr QLatin1StringView kBundledFonts("/.videolectures/fonts");

void addBundledFonts()
{
    const QDir folder(QCoreApplication::applicationDirPath() + kBundledFonts);
    for (const QString &name : folder.entryList(QDir::Files))
        QFontDatabase::addApplicationFont(folder.filePath(name));
}

} // namespace

void installFontSubstitutions()
{
    addBundledFonts();
    QFont::insertSubstitution(QStringLiteral("Monotype Corsiva"), QStringLiteral("Z003"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"));
}

QFont designFont(QStringView family, int pixelSize, bool bold, bool italic)
{
    QFont font(family.toString());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void prepareFontconfig()
{
    // A failure is the toolkit's to meet when it asks for a font.
    FcInit();
}

} // namespace ui
