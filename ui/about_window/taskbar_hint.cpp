#include "ui/about_window/taskbar_hint.h"

#include "ui/common/xcb_atom.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

namespace ui {

void keepOffTaskbar(QWindow *window)
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Other platforms may offer the interface without a display behind it.
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE)
        return;

    // Before mapping, the state is a plain property that Qt merges its own
    // states into; keep whatever is there already.
    QList<xcb_atom_t> atoms;
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, false, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        atoms = QList<xcb_atom_t>(
            data, data + xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t)));
    }
    if (atoms.contains(skipTaskbar))
        return;
    atoms.append(skipTaskbar);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
        uint32_t(atoms.size()), atoms.constData());
    xcb_flush(connection);
}

} // namespace ui
