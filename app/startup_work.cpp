#include "app/startup_work.h"

#include "ui/common/fonts.h"
#include "ui/common/stretched_pixmap.h"
#include "ui/main_window/background.h"

#include <QDBusConnection>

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
    // Decoded while the windows are built rather than beside the application
    // object's construction, which it slows more than it gains there.
    m_photo = m_thread.run(&ui::Background::decodePhoto);
}

ui::StartupHandover StartupWork::handover()
{
    if (!m_photo.valid())
        return {};
    const std::shared_future<QImage> photo = std::exchange(m_photo, {});
    return {photo, [&thread = m_thread, photo](QSize pixels) {
                return thread.run(
                    [photo, pixels] { return ui::StretchedPixmap::stretched(photo.get(), pixels); });
            }};
}

} // namespace app
