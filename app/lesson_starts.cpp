#include "app/lesson_starts.h"

#include "lessons/start_tracker.h"
#include "ui/common/startup_notification.h"

#include <QCursor>
#include <QGuiApplication>

namespace app {

void showLessonStarts(QObject *owner)
{
    using lessons::StartTracker;
    StartTracker &tracker = StartTracker::instance();
    QObject::connect(&tracker, &StartTracker::pendingChanged, owner, [](bool pending) {
        if (pending)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });

    ui::StartupNotification *x11 = ui::StartupNotification::create(owner);
    if (!x11)
        return;
    tracker.setAnnounced(true);
    QObject::connect(x11, &QObject::destroyed, &tracker, [&tracker] { tracker.setAnnounced(false); });
    QObject::connect(&tracker, &StartTracker::announce, x11, &ui::StartupNotification::announce);
    QObject::connect(&tracker, &StartTracker::ended, x11, [x11](const QByteArray &id, bool byProgram) {
        if (!byProgram)
            x11->remove(id);
    });
    QObject::connect(&tracker, &StartTracker::pendingChanged, x11, &ui::StartupNotification::setWatching);
    QObject::connect(x11, &ui::StartupNotification::removed, &tracker, &StartTracker::windowShown);
    QObject::connect(
        x11, &ui::StartupNotification::windowMapped, &tracker, &StartTracker::processShowedWindow);
}

} // namespace app
