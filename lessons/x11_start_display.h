#pragma once

#include "lessons/start_display.h"

#include <QHash>
#include <QSet>

#include <xcb/xcb.h>

namespace lessons {

// The freedesktop startup notification on the X display that DISPLAY names,
// over a connection of its own: the launcher's windows may be on another
// (Wayland), while Windows lessons are X11 clients there all the same. "new"
// and "remove" go to the root window; a "remove" from another client and a
// new client window (_NET_CLIENT_LIST, where a window manager keeps one) are
// reported with the process they belong to, as is a window mapped on the root
// window, or its child where a window manager framed it.
class X11StartDisplay final : public StartDisplay {
    Q_OBJECT

public:
    // Null when there is no such display or it cannot be reached.
    static X11StartDisplay *open(QObject *parent = nullptr);
    ~X11StartDisplay() override;

    void announce(const QByteArray &id, const QByteArray &program) override;
    void remove(const QByteArray &id) override;

private:
    X11StartDisplay(xcb_connection_t *connection, int screen, QObject *parent);
    void readEvents();
    void handle(const xcb_generic_event_t *event);
    void send(const QByteArray &message);
    void received(const QByteArray &message, xcb_window_t sender);
    pid_t pidOf(xcb_window_t window);
    void windowOnRootMapped(xcb_window_t window);
    QSet<xcb_window_t> clientList();
    void clientListChanged();

    xcb_connection_t *m_connection;
    int m_screen;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_sender = XCB_WINDOW_NONE;
    xcb_atom_t m_begin = XCB_ATOM_NONE;
    xcb_atom_t m_more = XCB_ATOM_NONE;
    xcb_atom_t m_clientList = XCB_ATOM_NONE;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
    // Messages still arriving, by the window that sends them.
    QHash<xcb_window_t, QByteArray> m_partial;
    QSet<xcb_window_t> m_known;
};

} // namespace lessons
