#include "ui/common/fonts.h"

#include "lessons/base_folders.h"

#include <QFontDatabase>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ui {

namespace {

// Where a self-contained course folder keeps the fonts, beside the executable.
constexpr char kBundledFonts[] = ".videolectures/fonts";

// Read as bytes, not through a QString path, so that a course folder whose name
// is not valid UTF-8 keeps its fonts too.
void addBundledFonts()
{
    const std::filesystem::path folder
        = std::string(lessons::executableFolder(lessons::ownExecutablePath()).append(kBundledFonts));
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string data {std::istreambuf_iterator<char>(file), {}};
        QFontDatabase::addApplicationFontFromData(QByteArray::fromStdString(data));
    }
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

} // namespace ui
