#include "ui/common/bundled_files.h"

#include "lessons/base_folders.h"

#include <QCoreApplication>
#include <QFile>

namespace ui {

QString bundledFolder()
{
    return QFile::decodeName(lessons::executableFolder(lessons::ownExecutablePath()) + ".videolectures/");
}

void addBundledPlugins()
{
    // qt.conf beside the launcher says the same, but Qt reads it only beside
    // what it takes for the application. A folder that does not exist is left out.
    QCoreApplication::addLibraryPath(bundledFolder() + u"plugins");
}

} // namespace ui
