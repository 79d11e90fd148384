#pragma once

#include "common/work_thread.h"

#include <QImage>

#include <future>

namespace app {

// Start-up work done beside the GUI thread: before the application object,
// fontconfig's set-up; once it exists, the session bus connection that the
// toolkit's accessibility bridge asks for and the decoding of the background
// photograph. The windows give the same thread more (thread()). Each result is
// handed over once.
class StartupWork {
public:
    StartupWork();

    // Returns once fontconfig is set up, so that the first font does not set it
    // up a second time beside the thread.
    void waitForFonts();

    // The decoded photograph or its error, for Background::setDecodedPhoto; not
    // valid before applicationMade() or when the thread could not be started.
    std::shared_future<QImage> takePhoto() { return std::move(m_photo); }

    // Call once the application object exists.
    void applicationMade();

    common::WorkThread &thread() { return m_thread; }

private:
    common::WorkThread m_thread;
    std::future<void> m_fonts;
    std::shared_future<QImage> m_photo;
};

} // namespace app
