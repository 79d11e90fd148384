#pragma once

#include <QByteArray>
#include <QObject>

#include <sys/types.h>

namespace lessons {

// What a lesson start tells the desktop and learns from it: the start's
// announcement and its end, and the windows that appear meanwhile.
class StartDisplay : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void announce(const QByteArray &id, const QByteArray &program) = 0;
    virtual void remove(const QByteArray &id) = 0;

signals:
    // A new top-level window of a process appeared.
    void windowMapped(pid_t pid);
    // Another client ended the start with this ID, from a window of process
    // sender (0 when the window names no process): a program does so when it
    // maps its first window.
    void removed(const QByteArray &id, pid_t sender);
};

} // namespace lessons
