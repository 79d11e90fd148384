#include "lessons/lesson_program.h"

namespace lessons {

QByteArray programFile(const BaseFolders &folders, const LessonProgram &program)
{
    const QByteArray &base = program.base == BaseFolder::Lessons ? folders.lessons : folders.courseWork;
    return QByteArray(base).append(program.path.data(), static_cast<qsizetype>(program.path.size()));
}

} // namespace lessons
