#pragma once

#include <QImage>

#include <future>
#include <thread>

namespace app {

// Start-up work that needs neither a window nor the application object, done
// on a thread of its own while the toolkit starts: fontconfig's set-up and the
// decoding of the background photograph. Each result is handed over once; the
// thread ends with its work and is joined by the destructor.
class StartupWork {
public:
    StartupWork();
    ~StartupWork();
    StartupWork(const StartupWork &) = delete;
    StartupWork &operator=(const StartupWork &) = delete;

    // Returns once fontconfig is set up, so that the first font does not set it
    // up a second time beside the thread.
    void waitForFonts();

    // The decoded photograph or its error, for Background::setDecodedPhoto; not
    // valid when the thread could not be started.
    std::future<QImage> takePhoto() { return std::move(m_photo); }

private:
    std::future<void> m_fonts;
    std::future<QImage> m_photo;
    std::thread m_thread;
};

} // namespace app
