#pragma once

#include <QStringView>

// Where the pictures compiled into the program are found.
namespace resources {
inline constexpr QStringView kBackgroundPhoto = u":/background.jpg";
inline constexpr QStringView kAboutPhoto = u":/about.jpg";
inline constexpr QStringView kProgramIcon = u":/icon.png";
} // namespace resources
