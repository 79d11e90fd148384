#pragma once

#include "lessons/lesson_program.h"
#include "ui/main_window/tform1.h"

#include <QRect>
#include <QStringView>

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ui {

// One lesson button of the main window: its page, object name, place on the
// page, caption, click handler and the program that handler starts.
struct LessonButton {
    int page; // 0: lab works, 1: course work
    std::string_view name;
    QRect rect;
    QStringView caption;
    void (TForm1::*handler)();
    lessons::LessonProgram program;
};

namespace lesson_buttons_detail {
using lessons::BaseFolder;
using F = TForm1;
constexpr BaseFolder L = BaseFolder::Lessons;
constexpr BaseFolder K = BaseFolder::CourseWork;
} // namespace lesson_buttons_detail

// Page by page in the creation order, which is also the focus order.
inline constexpr std::array<LessonButton, 15> kLessonButtons = [] {
    using namespace lesson_buttons_detail;
    return std::array<LessonButton, 15> {{
        {0, "XPButton8", {16, 42, 177, 33}, u"Урок 2", &F::ur7Click, {L, "7/radio.exe"}},
        {0, "XPButton9", {16, 74, 177, 33}, u"Урок 3", &F::ur9Click, {L, "3/beg_str0.exe"}},
        {0, "ur4", {16, 106, 177, 33}, u"Урок 4", &F::ur10Click, {L, "4/label.exe"}},
        {0, "ur5", {16, 138, 177, 33}, u"Урок 5", &F::ur11Click, {L, "5/memo.exe"}},
        {0, "XPButton12", {16, 170, 177, 33}, u"Урок 6", &F::XPButton6Click, {L, "6/menu.exe"}},
        {0, "XPButton1", {16, 8, 177, 35}, u"Урок 1", &F::XPButton1Click, {L, "1/kalk.exe"}},
        {0, "ur7", {16, 202, 177, 33}, u"Урок 7", &F::ur7Click, {L, "7/radio.exe"}},
        {0, "XPButton2", {16, 234, 177, 33}, u"Урок 8", &F::XPButton2Click, {L, "8/list.exe"}},
        {0, "XPButton3", {16, 266, 177, 33}, u"Урок 9", &F::XPButton3Click, {L, "9/combo.exe"}},
        {0, "XPButton4", {16, 298, 177, 33}, u"Урок 10", &F::XPButton4Click, {L, "10/scroll.exe"}},
        {0, "XPButton5", {16, 330, 177, 33}, u"Урок 11", &F::XPButton5Click, {L, "11/font.exe"}},
        {0, "XPButton7", {16, 362, 177, 33}, u"Урок 12", &F::XPButton7Click, {L, "12/stringgrid.exe"}},
        {1, "XPButton10", {24, 24, 169, 35}, u"Урок 1", &F::XPButton10Click, {K, "bd_in_tabl.exe"}},
        {1, "XPButton11", {24, 58, 169, 33}, u"Урок 2", &F::XPButton11Click, {K, "bd_in_form.exe"}},
        {1, "XPButton13", {24, 90, 169, 33}, u"Урок 3", &F::XPButton13Click, {K, "bd_struct_sviaz.exe"}},
    }};
}();

namespace lesson_buttons_detail {

// Handlers are told apart as template arguments: comparing member pointers with
// == is no constant expression under UBSan's null check.
template <auto> struct Tag { };

template <auto handler, std::size_t... I> consteval std::size_t firstRowOf(std::index_sequence<I...>)
{
    std::size_t row = kLessonButtons.size();
    ((row == kLessonButtons.size() && std::is_same_v<Tag<kLessonButtons[I].handler>, Tag<handler>>
             ? void(row = I)
             : void()),
        ...);
    return row;
}

} // namespace lesson_buttons_detail

// The row of a handler: the first button bound to it; the table's size when none is.
template <void (TForm1::*handler)()>
inline constexpr std::size_t kLessonRowOf
    = lesson_buttons_detail::firstRowOf<handler>(std::make_index_sequence<kLessonButtons.size()>());

namespace lesson_buttons_detail {

template <std::size_t... I>
consteval std::array<std::size_t, sizeof...(I)> firstRows(std::index_sequence<I...>)
{
    return {kLessonRowOf<kLessonButtons[I].handler>...};
}

constexpr bool namesUnique()
{
    for (std::size_t i = 0; i < kLessonButtons.size(); ++i) {
        for (std::size_t j = i + 1; j < kLessonButtons.size(); ++j) {
            if (kLessonButtons[i].name == kLessonButtons[j].name)
                return false;
        }
    }
    return true;
}

// A handler serves one button, except ur7Click, which serves two with one program.
constexpr bool onlyUr7ClickShared()
{
    constexpr auto first = firstRows(std::make_index_sequence<kLessonButtons.size()>());
    constexpr std::size_t ur7 = kLessonRowOf<&TForm1::ur7Click>;
    int shared = 0;
    for (std::size_t i = 0; i < kLessonButtons.size(); ++i) {
        if (first[i] == i)
            continue;
        if (first[i] != ur7 || kLessonButtons[i].program != kLessonButtons[ur7].program)
            return false;
        ++shared;
    }
    return shared == 1;
}

static_assert(namesUnique(), "two lesson buttons share an object name");
static_assert(onlyUr7ClickShared(), "only ur7Click may serve two buttons, and both with one program");

} // namespace lesson_buttons_detail

} // namespace ui
