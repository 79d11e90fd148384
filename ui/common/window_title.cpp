#include "ui/common/window_title.h"

#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include "ui/common/xcb_atom.h"

#include <QtGui/qguiapplication_platform.h>
#endif

namespace ui {

namespace {

#if QT_CONFIG(xcb)
xcb_connection_t *x11Connection(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->internalWinId())
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
#endif

// The X11 plugin replaces an empty title by the application name; overwrite
// both name properties with the empty string after it. The server is grabbed
// meanwhile, so no other client ever reads the application name there.
template <typename QtCall> void writeEmptyNativeTitle(QWidget *window, QtCall qtCall)
{
#if QT_CONFIG(xcb)
    xcb_connection_t *connection = x11Connection(window);
    if (!connection) {
        qtCall();
        return;
    }
    static const xcb_atom_t netWmName = internAtom(connection, "_NET_WM_NAME");
    static const xcb_atom_t utf8String = internAtom(connection, "UTF8_STRING");
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    xcb_grab_server(connection);
    qtCall();
    if (netWmName != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8String, 8, 0, nullptr);
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_ungrab_server(connection);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
    qtCall();
#endif
}

} // namespace

void setExactWindowTitle(QWidget *window, const QString &title)
{
    // Qt skips an unchanged title itself, but not an unchanged empty one,
    // which it would write as the application name every time.
    if (!title.isEmpty())
        window->setWindowTitle(title);
    else if (!window->windowTitle().isEmpty())
        writeEmptyNativeTitle(window, [&] { window->setWindowTitle(title); });
    else
        writeEmptyNativeTitle(window, [] { });
}

void restoreEmptyWindowTitle(QWidget *window)
{
    if (window->windowTitle().isEmpty())
        writeEmptyNativeTitle(window, [] { });
}

} // namespace ui
