// Prints the path of every lesson program of the lesson table below a course
// folder, one a line, each once: the demo course is laid out from it.
#include "lessons/base_folders.h"
#include "lessons/lesson_program.h"
#include "ui/main_window/lesson_buttons.h"

#include <QByteArrayList>

#include <cstdio>

int main()
{
    const lessons::BaseFolders folders = lessons::BaseFolders::forExecutable("/");
    QByteArrayList paths;
    for (const ui::LessonButton &button : ui::kLessonButtons) {
        const QByteArray path = lessons::programFile(folders, button.program).mid(1);
        if (!paths.contains(path))
            paths.append(path);
    }
    for (const QByteArray &path : paths)
        std::printf("%s\n", path.constData());
    return 0;
}
