#include "app/startup_work.h"

#include "ui/common/fonts.h"
#include "ui/main_window/background.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

namespace app {

StartupWork::StartupWork()
{
    std::promise<void> fonts;
    std::promise<QImage> photo;
    auto fontsDone = fonts.get_future();
    auto photoDone = photo.get_future();

    // With every signal blocked the thread is never the one that runs a handler:
    // the ending signals reach the GUI thread as they would without it.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    try {
        m_thread = std::thread([fonts = std::move(fonts), photo = std::move(photo)]() mutable {
            pthread_setname_np(pthread_self(), "vl-startup");
            // Fonts first: the windows need them before the photograph's first paint.
            ui::prepareFontconfig();
            fonts.set_value();
            try {
                photo.set_value(ui::Background::decodePhoto());
            } catch (...) {
                photo.set_exception(std::current_exception());
            }
        });
        m_fonts = std::move(fontsDone);
        m_photo = std::move(photoDone);
    } catch (const std::system_error &) {
        // No thread: the GUI thread does the same work where it did before.
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

StartupWork::~StartupWork()
{
    if (m_thread.joinable())
        m_thread.join();
}

void StartupWork::waitForFonts()
{
    if (m_fonts.valid())
        m_fonts.get();
}

} // namespace app
