#pragma once

#include <QByteArray>

namespace lessons {

// Finds a path below folder whose names may differ from relative's in the case
// of ASCII letters, as on the file systems that courses come from. Each
// component that exists as given is taken as it is; otherwise the one entry of
// its parent that equals it with A-Z folded to a-z. Returns folder + the names
// found on disk, or an empty array when some component has no such entry or
// more than one. folder ends with '/' and is itself taken as it is.
QByteArray findIgnoringCase(const QByteArray &folder, const QByteArray &relative);

// How the launcher finds a program file: the exact path, else, when it is
// missing and lies below folder (ending with '/'), the one case-folded match;
// the path as given when neither finds one.
QByteArray onDisk(const QByteArray &path, const QByteArray &folder);

} // namespace lessons
