#include "app/startup_work.h"

#include "ui/common/fonts.h"
#include "ui/main_window/background.h"

#include <QDBusConnection>

#include <memory>
#include <utility>

namespace app {

StartupWork::StartupWork()
    : m_fonts(m_thread.run(&ui::prepareFontconfig))
{
}

void StartupWork::waitForFonts()
{
    if (m_fonts.valid())
        m_fonts.get();
}

void StartupWork::applicationMade()
{
    // The bridge connects on the first caption a window sets and waits for the
    // bus; begun here, the connection is ready or on its way by then.
    m_thread.run([] { QDBusConnection::sessionBus(); });
}

ui::StartupHandover StartupWork::handover()
{
    if (std::exchange(m_handedOver, true))
        return {};
    return {{}, [this](QSize pixels) {
                if (m_closed)
                    return std::future<QImage> {};
                // Held until the first frame is shown: made before it, the
                // stretch would map its memory beside that frame's own work.
                std::packaged_task<QImage()> job([pixels] { return ui::Background::stretchedPhoto(pixels); });
                std::future<QImage> result = job.get_future();
                m_afterFirstFrame.push_back(std::move(job));
                return result;
            }};
}

void StartupWork::firstFrameShown()
{
    for (std::packaged_task<QImage()> &job : m_afterFirstFrame) {
        auto shared = std::make_shared<std::packaged_task<QImage()>>(std::move(job));
        // Without the thread, the job is done here; only a paint to come waits for it.
        if (!m_thread.run([shared] { (*shared)(); }).valid())
            (*shared)();
    }
    m_afterFirstFrame.clear();
    m_closed = true;
    m_thread.close();
}

} // namespace app
