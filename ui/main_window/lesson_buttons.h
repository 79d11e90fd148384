#pragma once

#include "lessons/lesson_program.h"
#include "ui/main_window/tform1.h"

#include <QRect>
#include <QStringView>

#include <array>
#include <string_view>

namespace ui {

// The page control's two pages, in their order.
enum class LessonPage { LabWorks, CourseWork };

// One lesson button of the main window: its page, object name, place on the
// page, caption, click handler and the program that handler starts.
struct LessonButton {
    LessonPage page;
    std::string_view name;
    QRect rect;
    QStringView caption;
    void (TForm1::*handler)();
    lessons::LessonProgram program;
};

// Page by page in the creation order, which is also the focus order. ur7Click
// serves two buttons with one program; every other handler serves one.
inline constexpr std::array<LessonButton, 15> kLessonButtons = [] {
    using lessons::BaseFolder;
    return std::array<LessonButton, 15> {{
        {LessonPage::LabWorks, "XPButton8", {16, 42, 177, 33}, u"Урок 2", &TForm1::ur7Click,
            {BaseFolder::Lessons, "7/radio.exe"}},
        {LessonPage::LabWorks, "XPButton9", {16, 74, 177, 33}, u"Урок 3", &TForm1::ur9Click,
            {BaseFolder::Lessons, "3/beg_str0.exe"}},
        {LessonPage::LabWorks, "ur4", {16, 106, 177, 33}, u"Урок 4", &TForm1::ur10Click,
            {BaseFolder::Lessons, "4/label.exe"}},
        {LessonPage::LabWorks, "ur5", {16, 138, 177, 33}, u"Урок 5", &TForm1::ur11Click,
            {BaseFolder::Lessons, "5/memo.exe"}},
        {LessonPage::LabWorks, "XPButton12", {16, 170, 177, 33}, u"Урок 6", &TForm1::XPButton6Click,
            {BaseFolder::Lessons, "6/menu.exe"}},
        {LessonPage::LabWorks, "XPButton1", {16, 8, 177, 35}, u"Урок 1", &TForm1::XPButton1Click,
            {BaseFolder::Lessons, "1/kalk.exe"}},
        {LessonPage::LabWorks, "ur7", {16, 202, 177, 33}, u"Урок 7", &TForm1::ur7Click,
            {BaseFolder::Lessons, "7/radio.exe"}},
        {LessonPage::LabWorks, "XPButton2", {16, 234, 177, 33}, u"Урок 8", &TForm1::XPButton2Click,
            {BaseFolder::Lessons, "8/list.exe"}},
        {LessonPage::LabWorks, "XPButton3", {16, 266, 177, 33}, u"Урок 9", &TForm1::XPButton3Click,
            {BaseFolder::Lessons, "9/combo.exe"}},
        {LessonPage::LabWorks, "XPButton4", {16, 298, 177, 33}, u"Урок 10", &TForm1::XPButton4Click,
            {BaseFolder::Lessons, "10/scroll.exe"}},
        {LessonPage::LabWorks, "XPButton5", {16, 330, 177, 33}, u"Урок 11", &TForm1::XPButton5Click,
            {BaseFolder::Lessons, "11/font.exe"}},
        {LessonPage::LabWorks, "XPButton7", {16, 362, 177, 33}, u"Урок 12", &TForm1::XPButton7Click,
            {BaseFolder::Lessons, "12/stringgrid.exe"}},
        {LessonPage::CourseWork, "XPButton10", {24, 24, 169, 35}, u"Урок 1", &TForm1::XPButton10Click,
            {BaseFolder::CourseWork, "bd_in_tabl.exe"}},
        {LessonPage::CourseWork, "XPButton11", {24, 58, 169, 33}, u"Урок 2", &TForm1::XPButton11Click,
            {BaseFolder::CourseWork, "bd_in_form.exe"}},
        {LessonPage::CourseWork, "XPButton13", {24, 90, 169, 33}, u"Урок 3", &TForm1::XPButton13Click,
            {BaseFolder::CourseWork, "bd_struct_sviaz.exe"}},
    }};
}();

} // namespace ui
