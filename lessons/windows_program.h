#pragma once

#include <QByteArray>

namespace lessons {

// Whether the file is a Windows (PE) program: a regular file that starts with
// "MZ" and whose header offset at 0x3C points inside the file at "PE\0\0".
bool isWindowsProgram(const QByteArray &path);

// The absolute path of the first executable "wine" in the folders of PATH;
// empty when there is none.
QByteArray wineOnPath();

} // namespace lessons
