#include "ui/common/bundled_files.h"

#include "lessons/base_folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>

namespace ui {

QString bundledFolder()
{
    return QFile::decodeName(lessons::executableFolder(lessons::ownExecutablePath()) + ".videolectures/");
}

void addBundledPlugins()
{
    const QString plugins = bundledFolder() + u"plugins";
    if (!QFileInfo(plugins).isDir())
        return;
    // qt.conf beside the launcher says the same, but Qt reads it only beside
    // what it takes for the application, which is the loader's folder when
    // the loader started the launcher. Qt would then also take the plugins of
    // an installed Qt, which the bundled libraries were not made for. Before
    // the application object exists, this is still the built-in folder.
    QCoreApplication::removeLibraryPath(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    QCoreApplication::addLibraryPath(plugins);
}

} // namespace ui
