#pragma once

#include <QFont>
#include <QStringView>

namespace ui {

// Maps the face names the windows are designed with onto faces this system has.
// Call once, after the application object exists and before any window.
void installFontSubstitutions();

// Loads fontconfig's configuration and its list of fonts, the slow part of the
// first font's use. Needs no application object; any thread may call it, and
// the toolkit then finds it done.
void prepareFontconfig();

// The face a design name stands for on this system: the name when it is
// installed, else its first installed substitute, else the name.
QString installedFamily(const QString &family);

// A font by face name, character height in pixels and style.
QFont designFont(QStringView family, int pixelSize, bool bold, bool italic = false);

} // namespace ui
