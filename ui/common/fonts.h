#pragma once

#include <QFont>
#include <QStringView>

namespace ui {

// Maps the face names the windows are designed with onto faces this system has.
// Call once, after the application object exists and before any window.
void installFontSubstitutions();

// A font by face name, character height in pixels and style.
QFont designFont(QStringView family, int pixelSize, bool bold, bool italic = false);

} // namespace ui
