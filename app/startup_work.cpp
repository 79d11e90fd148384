#include "app/startup_work.h"

#include "ui/common/fonts.h"
#include "ui/main_window/background.h"

#include <QDBusConnection>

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

} // namespace app
