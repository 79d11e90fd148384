#include "ui/common/fonts.h"

#include "ui/common/bundled_files.h"

#include <QDir>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

namespace ui {

namespace {

void addBundledFonts()
{
    const QDir folder(bundledFolder() + u"fonts");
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

QString installedFamily(const QString &family)
{
    const QStringList installed = QFontDatabase::families();
    // The name as the database spells it, or empty. A family that more than one
    // foundry makes is listed once for each, as "Family [foundry]".
    const auto spelling = [&installed](const QString &name) {
        for (const QString &entry : installed) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0)
                return entry;
            if (entry.startsWith(name, Qt::CaseInsensitive) && entry.mid(name.size()).startsWith(u" ["))
                return entry.left(name.size());
        }
        return QString();
    };
    if (!spelling(family).isEmpty())
        return family;
    for (const QString &substitute : QFont::substitutes(family)) {
        if (const QString name = spelling(substitute); !name.isEmpty())
            return name;
    }
    return family;
}

QFont designFont(QStringView family, int pixelSize, bool bold, bool italic)
{
    // Asked for by a name that is not installed, the toolkit searches all fonts
    // for better faces each time it loads the font.
    const QString face = installedFamily(family.toString());
    QFont font(face);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    // A face with every Latin and Cyrillic letter draws all our captions itself;
    // the toolkit would otherwise look up fallback faces for it, a sort of all
    // fonts per font loaded.
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(face);
    if (systems.contains(QFontDatabase::Latin) && systems.contains(QFontDatabase::Cyrillic))
        font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void prepareFontconfig()
{
    // A failure is the toolkit's to meet when it asks for a font.
    FcInit();
}

} // namespace ui
