#pragma once

class QObject;

namespace app {

// Shows each lesson start until its first window: the busy pointer over the
// launcher's windows and, under X11, the desktop's startup notification, which
// also tells the launcher when the window appeared. Lives as long as owner.
void showLessonStarts(QObject *owner);

} // namespace app
