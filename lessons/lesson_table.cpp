#include "lessons/lesson_table.h"

#include <algorithm>

namespace lessons {

const LessonEntry *findLesson(std::string_view button)
{
    const auto it = std::ranges::find(kLessonTable, button, &LessonEntry::button);
    return it == kLessonTable.end() ? nullptr : &*it;
}

const LessonEntry *findLessonByHandler(std::string_view handler)
{
    const auto it = std::ranges::find(kLessonTable, handler, &LessonEntry::handler);
    return it == kLessonTable.end() ? nullptr : &*it;
}

} // namespace lessons
