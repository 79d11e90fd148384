// Painting and launching in the main window, each beside the least the toolkit
// or the system does for the same job. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise, so that painting is timed and the window
// system is not.

#include "app/application.h"
#include "bench/paired.h"
#include "common/error_report.h"
#include "lessons/file_run.h"
#include "lessons/lesson_start.h"
#include "tests/fixtures/pe_image.h"
#include "tests/support/paint_recorder.h"
#include "ui/common/xp_button.h"
#include "ui/main_window/anim_title.h"
#include "ui/main_window/client_area.h"
#include "ui/main_window/clock.h"
#include "ui/main_window/tform1.h"

#include <QDeadlineTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using support::PaintRecorder;

constexpr QSize kClientSize(1920, 1080);
// The course button on the page shown at start, and the program it starts.
const QString kLessonButton = QStringLiteral("XPButton10");
constexpr char kLessonProgram[] = "bd_in_tabl.exe";

ui::TForm1 *g_form = nullptr;
QWidget *g_blit = nullptr;
QString g_reportedError;

qint64 pixelCount(const QRegion &region)
{
    qint64 n = 0;
    for (const QRect &r : region)
        n += qint64(r.width()) * r.height();
    return n;
}

// Runs the loop until done() holds; false when it still does not after half a
// minute, far beyond any step here, so that a lost child or an unexposed window
// ends the run with a message instead of hanging it.
bool runLoopUntil(const std::function<bool()> &done)
{
    constexpr std::chrono::seconds kLimit(30);
    const QDeadlineTimer deadline(kLimit);
    // Wakes the wait below once the limit passes.
    QTimer wake;
    wake.start(kLimit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs what a tick left for the loop: the posted update, which paints and
// flushes what was marked dirty, and whatever else was posted on the way.
void flushUpdates()
{
    QCoreApplication::processEvents();
}

// The floor of a full repaint: one pixmap of the client's size copied into the window.
class BlitWidget final : public QWidget {
public:
    explicit BlitWidget(const QPixmap &pixmap)
        : m_pixmap(pixmap)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(pixmap.size());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_pixmap);
    }

private:
    QPixmap m_pixmap;
};

ui::ClientArea *clientArea()
{
    return g_form->findChild<ui::ClientArea *>();
}

// A full repaint is what a resize or the first show paints: every visible
// widget, each with its own paint event. repaint() would not do: the window
// keeps the pixels of opaque children and repaints only the widget itself.
// render() paints the whole tree into an image in the window's pixel format,
// the same way for ours and for the floor, without the window system.
constexpr QWidget::RenderFlags kWithChildren = QWidget::DrawWindowBackground | QWidget::DrawChildren;
// Renders in a row, so that each job finds its own pixels in the caches as it
// would running alone; one at a time, each ran in the wake of the other.
constexpr int kRenderTurn = 8;

// One render of the widget, timed; the painted widgets and pixels go into counters once.
auto renderJob(benchmark::State &state, QImage &target, QWidget *widget, QWidget::RenderFlags flags,
    const std::string &name)
{
    widget->render(&target, {}, {}, flags); // the first paint decodes and stretches the photograph
    {
        PaintRecorder recorder(widget);
        widget->render(&target, {}, {}, flags);
        state.counters[name + "_widgets"] = recorder.events;
        state.counters[name + "_px"] = double(pixelCount(recorder.painted));
    }
    return [&target, widget, flags] {
        return Paired::seconds([&] {
            widget->render(&target, {}, {}, flags);
            benchmark::DoNotOptimize(target.constBits());
        });
    };
}

void fullRepaint(benchmark::State &state)
{
    QWidget *client = clientArea();
    if (client->size() != kClientSize) {
        state.SkipWithError("the client area is not 1920 x 1080");
        return;
    }
    QImage target(kClientSize, QImage::Format_RGB32);
    Paired::run(state, renderJob(state, target, client, kWithChildren, "ours"),
        renderJob(state, target, g_blit, kWithChildren, "floor"), kRenderTurn);
}

// The client area alone, without the controls on it: the window colour and the photograph.
void backgroundRepaint(benchmark::State &state)
{
    QImage target(kClientSize, QImage::Format_RGB32);
    Paired::run(state, renderJob(state, target, clientArea(), QWidget::DrawWindowBackground, "ours"),
        renderJob(state, target, g_blit, kWithChildren, "floor"), kRenderTurn);
}

// Where a full repaint goes: each visible widget painted alone (its children
// left out), the median microseconds under its object name.
void repaintByWidget(benchmark::State &state)
{
    QList<QWidget *> widgets {clientArea()};
    for (QWidget *w : clientArea()->findChildren<QWidget *>()) {
        if (w->isVisible())
            widgets.append(w);
    }
    QImage target(kClientSize, QImage::Format_RGB32);
    std::vector<std::vector<double>> runs(widgets.size());
    for (auto _ : state) {
        for (qsizetype i = 0; i < widgets.size(); ++i) {
            runs[i].push_back(Paired::seconds([&] {
                widgets[i]->render(&target, {}, {}, QWidget::DrawWindowBackground);
                benchmark::DoNotOptimize(target.constBits());
            }));
        }
    }
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        const QString name = widgets[i]->objectName().isEmpty()
            ? QString::fromLatin1(widgets[i]->metaObject()->className())
            : widgets[i]->objectName();
        state.counters[name.toStdString() + "_us"] = Paired::median(runs[i]) * 1e6;
    }
}

// Sets the clock to `from`, then ticks to `to` and returns what that repainted
// and what it should have: the cells whose character changed.
struct TickArea {
    QRegion painted;
    QRegion changed;
};

TickArea tickArea(ui::Clock *clock, QTime &now, QTime from, QTime to)
{
    now = from;
    clock->update();
    clock->tick();
    flushUpdates();
    const QString before = clock->text();
    now = to;
    PaintRecorder recorder(g_form);
    clock->tick();
    flushUpdates();
    TickArea area;
    area.painted = recorder.painted;
    const QPoint origin = clock->mapTo(g_form, QPoint());
    for (int i = 0; i < ui::Clock::kCells; ++i) {
        if (before.at(i) != clock->text().at(i))
            area.changed += clock->cellRect(i).translated(origin);
    }
    return area;
}

void clockTick(benchmark::State &state)
{
    auto *clock = g_form->findChild<ui::Clock *>(QStringLiteral("JvClock1"));
    QTime now;
    clock->setTimeSource([&now] { return now; });
    bool onlyChanged = true;
    const struct {
        QTime from, to;
        const char *painted, *changed;
    } steps[] = {
        {QTime(10, 0, 1), QTime(10, 0, 2), "painted_1", "changed_1"},
        {QTime(10, 0, 9), QTime(10, 0, 10), "painted_2", "changed_2"},
        {QTime(10, 0, 59), QTime(10, 1, 0), "painted_3", "changed_3"},
    };
    for (const auto &step : steps) {
        const TickArea area = tickArea(clock, now, step.from, step.to);
        onlyChanged = onlyChanged && area.painted == area.changed && !area.changed.isEmpty();
        state.counters[step.painted] = double(pixelCount(area.painted));
        state.counters[step.changed] = double(pixelCount(area.changed));
    }
    state.counters["only_changed_cells"] = onlyChanged;

    // Every tick changes the last cell only.
    const QTime a(10, 0, 1);
    const QTime b(10, 0, 2);
    now = a;
    clock->tick();
    flushUpdates();
    for (auto _ : state) {
        now = now == a ? b : a;
        clock->tick();
        flushUpdates();
    }
    clock->setTimeSource(&QTime::currentTime);
}

QByteArray lessonProgram()
{
    return g_form->baseFolders().courseWork + kLessonProgram;
}

// The floor of every launch: a bare posix_spawn of program, timed to its
// return; the child is reaped outside the timed part.
double bareSpawn(benchmark::State &state, const QByteArray &program, char *const argv[])
{
    pid_t pid = -1;
    int error = 0;
    const double s = Paired::seconds(
        [&] { error = ::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ); });
    if (error != 0) {
        state.SkipWithError("posix_spawn failed");
        return s;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return s;
}

// From the button's click to the return of the call it makes, against a bare
// posix_spawn of the same program. Each child is reaped outside the timed
// part: ours through the program's own loop, the floor by waitpid.
void launch(benchmark::State &state)
{
    auto *button = g_form->findChild<ui::XPButton *>(kLessonButton);
    const QByteArray program = lessonProgram();
    if (!button || ::access(program.constData(), X_OK) != 0) {
        state.SkipWithError("no lesson program beside the benchmark");
        return;
    }
    auto *fileRun = g_form->findChild<lessons::FileRun *>(QStringLiteral("FileRun1"));
    auto click = [&] {
        const double s = Paired::seconds([&] { button->click(); });
        if (fileRun->lastResult() <= 0 || !g_reportedError.isEmpty())
            state.SkipWithError(qPrintable(g_reportedError));
        else if (!runLoopUntil([&] { return fileRun->findChildren<lessons::LessonStart *>().isEmpty(); }))
            state.SkipWithError("the lesson did not end");
        return s;
    };
    char *const argv[] = {const_cast<char *>(program.constData()), nullptr};
    Paired::run(state, click, [&] { return bareSpawn(state, program, argv); });
}

bool writeFile(const QByteArray &path, const QByteArray &content, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), content.size()) == content.size();
    return ::close(fd) == 0 && ok;
}

QByteArray readFile(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A run of asked against a bare posix_spawn of argv[0] = started with the
// rest of argv; each child reaped outside the timed part.
void pairedStart(benchmark::State &state, const QByteArray &asked, const QByteArray &caseFoldFolder,
    const QByteArray &started, const QByteArrayList &args)
{
    // As a button's run, without a desktop to announce on.
    lessons::FileRun run({caseFoldFolder, lessons::LessonStart::kTimeBound, {}});
    run.setFileName(asked);
    auto ours = [&] {
        const double s = Paired::seconds([&] { run.execute(); });
        if (run.lastResult() <= 0)
            state.SkipWithError(qPrintable(g_reportedError));
        else if (!runLoopUntil([&] { return run.findChildren<lessons::LessonStart *>().isEmpty(); }))
            state.SkipWithError("the started program did not end");
        return s;
    };
    std::vector<char *> argv;
    for (const QByteArray &arg : args)
        argv.push_back(const_cast<char *>(arg.constData()));
    argv.push_back(nullptr);
    Paired::run(state, ours, [&] { return bareSpawn(state, started, argv.data()); });
}

// A lesson asked for as LesKurs/bd_in_tabl.exe that lies on disk as
// LesKurs/BD_IN_TABL.EXE among 999 other entries: the exact path fails, the
// folder is read once, the found name is started.
void launchCaseFolded(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const QByteArray program = readFile(lessonProgram());
    const QByteArray onDisk = folder + "LesKurs/BD_IN_TABL.EXE";
    bool ok = dir.isValid() && !program.isEmpty()
        && ::mkdir(QByteArray(folder + "LesKurs").constData(), 0755) == 0 && writeFile(onDisk, program, 0755);
    for (int i = 0; ok && i < 999; ++i)
        ok = writeFile(folder + "LesKurs/lesson" + QByteArray::number(i) + ".exe", {}, 0644);
    if (!ok) {
        state.SkipWithError("cannot lay out the course folder");
        return;
    }
    pairedStart(state, folder + "LesKurs/bd_in_tabl.exe", folder, onDisk, {onDisk});
}

// A Windows lesson without the execute bit: the kernel refuses it, the file is
// recognised, wine is found on PATH and started. Timed to the spawn's return;
// the wine here is the trivial lesson, so Wine's own start-up is not in it.
// Wine's settings folder is one that counts as set up, with updates turned off
// as Wine's own mark allows: a missing one would be made first.
void launchThroughWine(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const QByteArray wine = folder + "bin/wine";
    const QByteArray lesson = folder + "LesKurs/bd_in_tabl.exe";
    const QByteArray program = readFile(lessonProgram());
    if (!dir.isValid() || program.isEmpty() || ::mkdir(QByteArray(folder + "bin").constData(), 0755) != 0
        || ::mkdir(QByteArray(folder + "LesKurs").constData(), 0755) != 0 || !writeFile(wine, program, 0755)
        || !writeFile(lesson, fixtures::peImage(), 0644)
        || ::mkdir(QByteArray(folder + "prefix").constData(), 0755) != 0
        || !writeFile(folder + "prefix/.update-timestamp", "disable\n", 0644)) {
        state.SkipWithError("cannot lay out the course folder");
        return;
    }
    const QByteArray savedPath = qgetenv("PATH");
    const QByteArray savedPrefix = qgetenv("WINEPREFIX");
    const bool hadPrefix = qEnvironmentVariableIsSet("WINEPREFIX");
    qputenv("PATH", folder + "bin:" + savedPath);
    qputenv("WINEPREFIX", folder + "prefix");
    pairedStart(state, lesson, folder, wine, {QByteArrayLiteral("wine"), lesson});
    qputenv("PATH", savedPath);
    if (hadPrefix)
        qputenv("WINEPREFIX", savedPrefix);
    else
        qunsetenv("WINEPREFIX");
}

BENCHMARK(fullRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(backgroundRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(repaintByWidget)->Unit(benchmark::kMicrosecond);
BENCHMARK(clockTick)->Unit(benchmark::kMicrosecond);
// A fixed count: most of each round is spent waiting for the children to end.
BENCHMARK(launch)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(launchCaseFolded)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(launchThroughWine)->Iterations(200)->Unit(benchmark::kMicrosecond);

bool showExposed(QWidget *window)
{
    window->show();
    if (!runLoopUntil([window] { return window->windowHandle()->isExposed(); }))
        return false;
    QCoreApplication::processEvents();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    app::Application application(argc, argv);
    // A modal error box would stop the run; the launch benchmark reports it instead.
    common::setErrorReporter([](const QString &message) { g_reportedError = message; });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    ui::TForm1 form;
    g_form = &form;
    form.findChild<ui::AnimTitle *>(QStringLiteral("JvAnimTitle1"))->setEnabled(false);
    if (!showExposed(&form)) {
        std::fprintf(stderr, "the main window was not exposed\n");
        return 1;
    }
    form.resize(form.size() + kClientSize - clientArea()->size());
    QCoreApplication::processEvents();

    // In the window's own opaque format, whatever the grab comes back as.
    BlitWidget blit(QPixmap::fromImage(clientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32)));
    g_blit = &blit;
    if (!showExposed(&blit)) {
        std::fprintf(stderr, "the floor's window was not exposed\n");
        return 1;
    }

    benchmark::AddCustomContext("qt", qVersion());
    benchmark::AddCustomContext("qpa", QGuiApplication::platformName().toStdString());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
