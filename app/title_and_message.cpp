#include "app/title_and_message.h"

namespace app {

QString applicationTitle(QStringView executablePath)
{
    QStringView name = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0)
        name = name.left(dot);
    if (name.isEmpty())
        return {};
    return name.left(1).toString() + name.mid(1).toString().toLower();
}

QString errorBoxText(const QString &message)
{
    // The rule is for the system's text; a line of ours after it keeps its own end.
    const qsizetype end = message.contains(u'\n') ? message.indexOf(u'\n') : message.size();
    if (end > 0 && message.at(end - 1) > u'.')
        return message.first(end) + u'.' + message.sliced(end);
    return message;
}

} // namespace app
