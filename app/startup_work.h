#pragma once

#include "common/work_thread.h"
#include "ui/main_window/startup_handover.h"

#include <QImage>

#include <future>

namespace app {

// The start-up thread's work, each job something the GUI thread would
// otherwise wait for before the first frame, in the order it comes:
// 1. from before the application object, fontconfig's set-up (constructor);
// 2. once that object exists, the session bus connection that the toolkit's
//    accessibility bridge asks for (applicationMade());
// 3. then the background photograph's decoding (applicationMade());
// 4. at the main window's first paint, once its size is known, the
//    photograph's stretch to it (handover(), ui::Background::prepare()).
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

    // For the main window (TForm1::showAtStart), once: the decoded photograph,
    // or its error, and its stretch. Empty before applicationMade() or when
    // the thread could not be started.
    ui::StartupHandover handover();

    // Closes the thread: nothing is left for it to do.
    void firstFrameShown() { m_thread.close(); }
    // Waits until its jobs are done; they use the toolkit.
    void join() { m_thread.join(); }

private:
    common::WorkThread m_thread;
    std::future<void> m_fonts;
    std::shared_future<QImage> m_photo;
};

} // namespace app
