#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <functional>

namespace lessons {

// Where a Russian character type can come from for a Wine child.
struct RussianLocale {
    // Whether the system has a locale of this name installed.
    std::function<bool(const QByteArray &name)> installed;
    // A folder holding ru_RU.UTF-8/LC_CTYPE, reached through LOCPATH; empty when none.
    QByteArray carried;
    // Where the system keeps locales as folders (C.utf8 among them), for LOCPATH's second entry.
    QByteArray systemFolder;
};

// The environment of a Wine child, from the launcher's: lessons are Russian
// ANSI programs, and Wine takes the ANSI code page from the character type.
// Unless the launcher's character type already gives Cyrillic, LC_CTYPE is a
// Russian UTF-8 locale and LC_ALL, which would override it, is split into the
// other categories. Every other variable stays as it is.
QByteArrayList wineEnvironment(const QByteArrayList &environment, const RussianLocale &russian);

// Sets name=value in an environment, or removes the variable for a null value.
void putVariable(QByteArrayList &environment, const QByteArray &name, const QByteArray &value);

// The system's answer for installed(): whether glibc loads that locale.
bool localeInstalled(const QByteArray &name);

// Where the system keeps locales as folders, for RussianLocale::systemFolder.
inline constexpr char kSystemLocaleFolder[] = "/usr/lib/locale";

// The folder of Russian locales that a course carries beside its launcher
// (launcherFolder ends with '/'), for RussianLocale::carried; empty when it
// carries none.
QByteArray carriedRussianLocale(const QByteArray &launcherFolder);

} // namespace lessons
