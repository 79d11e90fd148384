#pragma once

#include <QStringView>

#include <array>
#include <string_view>

namespace lessons {

enum class BaseFolder { Lessons, CourseWork };

// One lesson button: where it sits, what it is called and which program it opens.
struct LessonEntry {
    int page; // 1: lab works, 2: course work
    QStringView caption;
    std::string_view button;  // object name of the button
    std::string_view handler; // name of the click handler
    BaseFolder base;
    std::string_view programPath; // relative to the base folder, '/' separated
};

// Page by page, in the order of the buttons from top to bottom.
inline constexpr std::array<LessonEntry, 15> kLessonTable{{
    {1, u"Урок 1", "XPButton1", "XPButton1Click", BaseFolder::Lessons, "1/kalk.exe"},
    {1, u"Урок 2", "XPButton8", "ur7Click", BaseFolder::Lessons, "7/radio.exe"},
    {1, u"Урок 3", "XPButton9", "ur9Click", BaseFolder::Lessons, "3/beg_str0.exe"},
    {1, u"Урок 4", "ur4", "ur10Click", BaseFolder::Lessons, "4/label.exe"},
    {1, u"Урок 5", "ur5", "ur11Click", BaseFolder::Lessons, "5/memo.exe"},
    {1, u"Урок 6", "XPButton12", "XPButton6Click", BaseFolder::Lessons, "6/menu.exe"},
    {1, u"Урок 7", "ur7", "ur7Click", BaseFolder::Lessons, "7/radio.exe"},
    {1, u"Урок 8", "XPButton2", "XPButton2Click", BaseFolder::Lessons, "8/list.exe"},
    {1, u"Урок 9", "XPButton3", "XPButton3Click", BaseFolder::Lessons, "9/combo.exe"},
    {1, u"Урок 10", "XPButton4", "XPButton4Click", BaseFolder::Lessons, "10/scroll.exe"},
    {1, u"Урок 11", "XPButton5", "XPButton5Click", BaseFolder::Lessons, "11/font.exe"},
    {1, u"Урок 12", "XPButton7", "XPButton7Click", BaseFolder::Lessons, "12/stringgrid.exe"},
    {2, u"Урок 1", "XPButton10", "XPButton10Click", BaseFolder::CourseWork, "bd_in_tabl.exe"},
    {2, u"Урок 2", "XPButton11", "XPButton11Click", BaseFolder::CourseWork, "bd_in_form.exe"},
    {2, u"Урок 3", "XPButton13", "XPButton13Click", BaseFolder::CourseWork, "bd_struct_sviaz.exe"},
}};

// The entry of the button with this object name; nullptr for an unknown name.
const LessonEntry *findLesson(std::string_view button);
// The first entry bound to this click handler; nullptr for an unknown name.
const LessonEntry *findLessonByHandler(std::string_view handler);

} // namespace lessons
