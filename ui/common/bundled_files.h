#pragma once

#include <QString>

namespace ui {

// The folder in which a self-contained course keeps what the toolkit needs
// beside the launcher (Qt's plugins, the fonts), ending with '/'. Taken from
// the launcher's own path: started through the dynamic loader, the toolkit
// takes the loader's folder for the application's.
QString bundledFolder();

// Has the toolkit take its plugins from a self-contained course folder, when
// the launcher lies in one, however the launcher was started. Call before the
// application object exists, which chooses its platform plugin as it starts.
void addBundledPlugins();

} // namespace ui
