#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace lessons {

// The COFF machine of a 32-bit x86 program, which needs Wine's 32-bit part.
constexpr int kMachineI386 = 0x14C;

// Whether the file is a Windows (PE) program: a regular file that starts with
// "MZ" and whose header offset at 0x3C points inside the file at "PE\0\0".
bool isWindowsProgram(const QByteArray &path);

// The machine field of a Windows program's COFF header; 0 when the file ends
// before it, -1 when the file is no Windows program.
int windowsMachine(const QByteArray &path);

// Whether a course has a Windows lesson that the Wine at wine can run: one of
// its program files, found as the launcher finds them below launcherFolder,
// is a Windows program, and a 64-bit one or Wine has its 32-bit part.
bool courseNeedsWine(
    const QByteArrayList &programs, const QByteArray &launcherFolder, const QByteArray &wine);

enum class Wine32 { Present, Missing, Unknown };

// Whether the Wine at this path can run 32-bit programs. Known only for
// Debian's layout (12 and 13), where bin/wine picks lib/wine/wine, the loader
// of package wine32, when it is there, and lib/wine/wine64 otherwise.
Wine32 wine32Part(const QByteArray &wine);

// The absolute path of the first executable "wine" in the folders of PATH;
// empty when there is none.
QByteArray wineOnPath();

} // namespace lessons
