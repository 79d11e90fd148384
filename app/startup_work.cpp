#include "app/startup_work.h"

#include "ui/common/fonts.h"
#include "ui/main_window/background.h"

#include <QDBusConnection>

namespace app {

StartupWork::StartupWork()
    // Fonts first: the windows need them before the photograph's first paint.
    : m_fonts(m_thread.run(&ui::prepareFontconfig))
    , m_photo(m_thread.run(&ui::Background::decodePhoto))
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
    // bus; made here, the connection is ready or on its way by then.
    m_thread.run([] { QDBusConnection::sessionBus(); });
}

} // namespace app
