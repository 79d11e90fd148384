#include "lessons/wine_environment.h"

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lessons {

namespace {

constexpr char kRussianUtf8[] = "ru_RU.UTF-8";
constexpr char kCarriedLocales[] = ".videolectures/locale";
// Every category but the character type, which LC_ALL sets too.
constexpr const char *kOtherCategories[]
    = {"LC_COLLATE", "LC_MONETARY", "LC_NUMERIC", "LC_TIME", "LC_MESSAGES", "LC_PAPER", "LC_NAME",
        "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};
// Languages whose Windows locales have the ANSI code page 1251.
constexpr const char *kCyrillicLanguages[]
    = {"ru", "uk", "be", "bg", "mk", "kk", "ky", "tt", "mn", "ba", "tg"};

QByteArray valueOf(const QByteArrayList &environment, const QByteArray &name)
{
    const QByteArray prefix = name + '=';
    for (const QByteArray &entry : environment) {
        if (entry.startsWith(prefix))
            return entry.sliced(prefix.size());
    }
    return {};
}

// The locale a category takes, by glibc's order: LC_ALL, then the category, then LANG.
QByteArray effective(const QByteArrayList &environment, const QByteArray &category)
{
    for (const QByteArray &name : {QByteArray("LC_ALL"), category, QByteArray("LANG")}) {
        const QByteArray value = valueOf(environment, name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

bool givesCyrillic(const QByteArray &locale)
{
    qsizetype end = 0;
    while (end < locale.size() && !QByteArrayView("_.@").contains(locale.at(end)))
        ++end;
    const QByteArray language = locale.left(end);
    for (const char *cyrillic : kCyrillicLanguages) {
        if (language == cyrillic)
            return true;
    }
    return false;
}

bool isFolder(const QByteArray &path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// glibc looks a name up in LOCPATH as given and with its code set normalised
// (UTF-8 -> utf8); the built-in C and POSIX need no folder.
bool foundThrough(const QByteArrayList &folders, const QByteArray &locale)
{
    if (locale.isEmpty() || locale == "C" || locale == "POSIX")
        return true;
    const qsizetype dot = locale.indexOf('.');
    QByteArray normalised = locale;
    if (dot >= 0) {
        const qsizetype at = locale.indexOf('@', dot);
        QByteArray codeSet = locale.mid(dot + 1, at < 0 ? -1 : at - dot - 1).toLower();
        codeSet.replace("-", "");
        normalised = locale.left(dot + 1) + codeSet + (at < 0 ? QByteArray() : locale.sliced(at));
    }
    for (const QByteArray &folder : folders) {
        if (isFolder(folder + '/' + locale) || isFolder(folder + '/' + normalised))
            return true;
    }
    return false;
}

} // namespace

QByteArrayList wineEnvironment(const QByteArrayList &environment, const RussianLocale &russian)
{
    if (givesCyrillic(effective(environment, "LC_CTYPE")))
        return environment;
    QByteArrayList folders;
    if (!russian.installed(kRussianUtf8)) {
        if (russian.carried.isEmpty())
            return environment;
        folders = {russian.carried, russian.systemFolder};
    }

    QByteArrayList result = environment;
    const QByteArray all = valueOf(environment, "LC_ALL");
    for (const char *category : kOtherCategories) {
        QByteArray locale = effective(environment, category);
        // With LOCPATH set glibc reads no locale archive, and one category it
        // cannot load leaves the whole program in the C locale.
        if (!folders.isEmpty() && !foundThrough(folders, locale))
            locale = foundThrough(folders, "C.UTF-8") ? QByteArray("C.UTF-8") : QByteArray("C");
        if (!all.isEmpty() || locale != effective(environment, category))
            putVariable(result, category, locale);
    }
    putVariable(result, "LC_ALL", QByteArray());
    putVariable(result, "LC_CTYPE", kRussianUtf8);
    if (!folders.isEmpty())
        putVariable(result, "LOCPATH", folders.join(':'));
    return result;
}

void putVariable(QByteArrayList &environment, const QByteArray &name, const QByteArray &value)
{
    const QByteArray prefix = name + '=';
    environment.removeIf([&](const QByteArray &entry) { return entry.startsWith(prefix); });
    if (!value.isNull())
        environment.append(prefix + value);
}

bool localeInstalled(const QByteArray &name)
{
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, name.constData(), locale_t(nullptr));
    if (locale == locale_t(nullptr))
        return false;
    ::freelocale(locale);
    return true;
}

QByteArray carriedRussianLocale(const QByteArray &launcherFolder)
{
    if (launcherFolder.isEmpty())
        return {};
    const QByteArray folder = launcherFolder + kCarriedLocales;
    const QByteArray ctype = folder + '/' + kRussianUtf8 + "/LC_CTYPE";
    return ::access(ctype.constData(), R_OK) == 0 ? folder : QByteArray();
}

} // namespace lessons
