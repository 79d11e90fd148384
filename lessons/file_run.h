#pragma once

#include "lessons/lesson_start.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>

#include <sys/types.h>

namespace lessons {

class StartDisplay;
class WinePrestart;

// The run-a-file action behind every lesson button: FileName is set, then the
// action is executed. A failure to start is reported before execute()
// returns. Each run is a LessonStart of its own; while any still shows, the
// action is busy.
class FileRun : public QObject {
    Q_OBJECT

public:
    explicit FileRun(QObject *parent = nullptr);
    // A seam for tests: another launcher folder, time bound or desktop than
    // the launcher's own (LessonStart::Setup::ofThisProcess()).
    FileRun(const LessonStart::Setup &setup, QObject *parent = nullptr);
    ~FileRun() override;

    void setFileName(const QByteArray &fileName) { m_fileName = fileName; }
    const QByteArray &fileName() const { return m_fileName; }

    // True when the program was started, or waits for Wine's settings
    // folder; false after a reported failure.
    bool execute();

    // The outcome of the last run: the child's pid, 0 while it waits for
    // Wine's settings folder, or -errno.
    pid_t lastResult() const { return m_lastResult; }

    // Once the launcher's window is up: for a course with a Windows lesson
    // among programs and Wine on PATH, Wine's settings folder is made where it
    // is missing, and Wine is started in the background.
    void prepare(const QByteArrayList &programs);

    bool busy() const { return m_showing > 0; }

signals:
    void busyChanged(bool busy);

private:
    LessonStart::Setup m_setup;
    WinePrestart *m_wine;
    // Opened at the first run and shared by all: a connection of its own per
    // start would cost each click a round trip or three.
    StartDisplay *m_display = nullptr;
    bool m_displayOpened = false;
    QByteArray m_fileName;
    pid_t m_lastResult = 0;
    int m_showing = 0;
};

} // namespace lessons
