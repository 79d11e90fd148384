#pragma once

#include <QString>
#include <QStringView>

namespace app {

// The application title from the executable's file name: no folder, nothing
// from the first '.' on, every letter after the first in lower case.
QString applicationTitle(QStringView executablePath);

// The error box's text: the message, plus "." when it is not empty and its
// last character has a higher code than ".". In a message of several lines the
// rule applies to the first.
QString errorBoxText(const QString &message);

} // namespace app
