// A stand-in lesson for trying the launcher without a course: a window that
// says which lesson it is and from where it was started.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <limits.h>
#include <unistd.h>

namespace {

QByteArray ownPath()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(ownPath());
    const QFileInfo info(path);
    const QString folder = info.dir().dirName();
    const QString lesson = folder == QLatin1String("LesKurs")
        ? QStringLiteral("Урок к курсовой работе: %1").arg(info.completeBaseName())
        : QStringLiteral("Урок к лаб. работе %1: %2").arg(folder, info.completeBaseName());

    QWidget window;
    window.setWindowTitle(lesson);
    auto *layout = new QVBoxLayout(&window);
    auto *title
        = new QLabel(QStringLiteral("<h2>Демонстрационный урок</h2><p>%1</p>").arg(lesson.toHtmlEscaped()));
    auto *where = new QLabel(QStringLiteral("Запущен из: %1").arg(path));
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(title);
    layout->addWidget(where);
    window.resize(560, 180);
    window.show();
    return app.exec();
}
