#include "ui/common/fonts.h"

#include <fontconfig/fontconfig.h>

namespace ui {

void installFontSubstitutions()
{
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
