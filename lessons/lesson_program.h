#pragma once

#include "lessons/base_folders.h"

#include <QByteArray>

#include <string_view>

namespace lessons {

enum class BaseFolder { Lessons, CourseWork };

// A lesson program: which base folder it lies in and its path below it.
struct LessonProgram {
    BaseFolder base;
    std::string_view path; // '/' separated

    constexpr bool operator==(const LessonProgram &) const = default;
};

// The base folder and the path joined as they are; nothing checks that the file exists.
QByteArray programFile(const BaseFolders &folders, const LessonProgram &program);

} // namespace lessons
