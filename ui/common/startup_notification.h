#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>

#include <sys/types.h>
#include <xcb/xcb.h>

namespace ui {

// The freedesktop startup notification on X11: a "new" message when a program
// starts, "remove" when the start is over, both to the root window. It also
// watches for the first window of a started program: the program's own
// "remove" (Wine's X11 driver and the common toolkits send one when they map
// their first window) or a new client window whose _NET_WM_PID is its process.
class StartupNotification : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // Null unless the application runs on X11.
    static StartupNotification *create(QObject *parent);
    ~StartupNotification() override;

    void announce(const QByteArray &id, const QByteArray &program);
    void remove(const QByteArray &id);
    // New client windows are looked at only while watching.
    void setWatching(bool watching);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // Another client ended a start: its program showed its first window.
    void removed(const QByteArray &id);
    void windowMapped(pid_t pid);

private:
    StartupNotification(xcb_connection_t *connection, int screen, QObject *parent);
    void send(const QByteArray &message);
    void received(const QByteArray &message);
    QSet<xcb_window_t> clientList() const;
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
    bool m_watching = false;
};

} // namespace ui
