#pragma once

#include "common/work_thread.h"
#include "ui/main_window/startup_handover.h"

#include <QImage>

#include <future>
#include <vector>

namespace app {

// The start-up thread's work, each job something the GUI thread would
// otherwise wait for, in the order it comes:
// 1. from before the application object, fontconfig's set-up (constructor);
// 2. once that object exists, the session bus connection that the toolkit's
//    accessibility bridge asks for (applicationMade());
// 3. once the first frame is shown, the background photograph decoded and
//    stretched to the size the first paint drew it at, for the paints after it
//    (handover(), ui::Background::takeStartupWork()).
// The thread is closed after the first frame (firstFrameShown()) and joined
// before the application object goes.
class StartupWork {
public:
    StartupWork();

    // Returns once fontconfig is set up, so that the first font does not set it
    // up a second time beside the thread.
    void waitForFonts();

    // Call once the application object exists.
    void applicationMade();

    // For the main window (TForm1::showAtStart), once: the stretch to keep,
    // begun when the first frame is shown. Empty after the first call.
    ui::StartupHandover handover();

    // Begins the jobs held for the first frame and closes the thread: nothing
    // else is left for it to do.
    void firstFrameShown();
    // Waits until its jobs are done; they use the toolkit.
    void join() { m_thread.join(); }

private:
    common::WorkThread m_thread;
    std::future<void> m_fonts;
    std::vector<std::packaged_task<QImage()>> m_afterFirstFrame;
    bool m_handedOver = false;
    bool m_closed = false;
};

} // namespace app
