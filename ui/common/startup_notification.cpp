#include "ui/common/startup_notification.h"

#include "ui/common/xcb_atom.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>

namespace ui {

namespace {

// Each client message carries this many bytes of the text.
constexpr int kChunk = 20;

// A value as the protocol quotes it: in double quotes, with '"' and '\' escaped.
QByteArray quoted(const QByteArray &value)
{
    QByteArray result = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + '"';
}

// The value of key in a message's "KEY=value" list, unquoted; empty when absent.
QByteArray valueOf(const QByteArray &message, const QByteArray &key)
{
    qsizetype i = message.indexOf(':');
    while (i >= 0 && i < message.size()) {
        while (i < message.size() && (message.at(i) == ' ' || message.at(i) == ':'))
            ++i;
        const qsizetype eq = message.indexOf('=', i);
        if (eq < 0)
            return {};
        const QByteArray name = message.mid(i, eq - i);
        QByteArray value;
        bool inQuotes = false;
        for (i = eq + 1; i < message.size(); ++i) {
            const char c = message.at(i);
            if (c == '\\' && i + 1 < message.size()) {
                value += message.at(++i);
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == ' ' && !inQuotes) {
                break;
            } else {
                value += c;
            }
        }
        if (name == key)
            return value;
    }
    return {};
}

int screenOfDisplay()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : display.sliced(dot + 1).toInt();
}

} // namespace

StartupNotification *StartupNotification::create(QObject *parent)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return new StartupNotification(x11->connection(), screenOfDisplay(), parent);
}

StartupNotification::StartupNotification(xcb_connection_t *connection, int screen, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_screen(screen)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; it.rem > 0 && i < m_screen; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) {
        m_screen = 0;
        it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    }
    m_root = it.data->root;
    m_begin = internAtom(m_connection, "_NET_STARTUP_INFO_BEGIN");
    m_more = internAtom(m_connection, "_NET_STARTUP_INFO");
    m_clientList = internAtom(m_connection, "_NET_CLIENT_LIST");
    m_pid = internAtom(m_connection, "_NET_WM_PID");

    // The messages go to the root window with PropertyChangeMask; the toolkit
    // selects its own events there, which ours must add to, not replace.
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr));
    const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);

    // The protocol wants a window of the sender's own to send from.
    m_sender = xcb_generate_id(m_connection);
    const uint32_t overrideRedirect = 1;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_sender, m_root, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_flush(m_connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

StartupNotification::~StartupNotification()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    xcb_destroy_window(m_connection, m_sender);
    xcb_flush(m_connection);
}

void StartupNotification::announce(const QByteArray &id, const QByteArray &program)
{
    const QByteArray name = program.mid(program.lastIndexOf('/') + 1);
    send("new: ID=" + quoted(id) + " NAME=" + quoted(name) + " SCREEN=" + QByteArray::number(m_screen)
        + " BIN=" + quoted(name));
}

void StartupNotification::remove(const QByteArray &id)
{
    send("remove: ID=" + quoted(id));
}

void StartupNotification::setWatching(bool watching)
{
    if (watching == m_watching)
        return;
    m_watching = watching;
    // Only windows mapped from now on belong to a start.
    if (m_watching)
        m_known = clientList();
}

void StartupNotification::send(const QByteArray &message)
{
    const QByteArray text = message + '\0';
    for (qsizetype offset = 0; offset < text.size(); offset += kChunk) {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = m_sender;
        event.type = offset == 0 ? m_begin : m_more;
        std::memcpy(event.data.data8, text.constData() + offset,
            size_t(qMin<qsizetype>(kChunk, text.size() - offset)));
        xcb_send_event(m_connection, false, m_root, XCB_EVENT_MASK_PROPERTY_CHANGE,
            reinterpret_cast<const char *>(&event));
    }
    xcb_flush(m_connection);
}

bool StartupNotification::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->format != 8 || client->window == m_sender
            || (client->type != m_begin && client->type != m_more))
            break;
        QByteArray &partial = m_partial[client->window];
        if (client->type == m_begin)
            partial.clear();
        const char *data = reinterpret_cast<const char *>(client->data.data8);
        const void *end = std::memchr(data, '\0', kChunk);
        partial.append(data, end ? static_cast<const char *>(end) - data : kChunk);
        if (end)
            received(m_partial.take(client->window));
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (m_watching && property->window == m_root && property->atom == m_clientList)
            clientListChanged();
        break;
    }
    default:
        break;
    }
    return false;
}

void StartupNotification::received(const QByteArray &message)
{
    if (!message.startsWith("remove:"))
        return;
    const QByteArray id = valueOf(message, "ID");
    if (!id.isEmpty())
        emit removed(id);
}

QSet<xcb_window_t> StartupNotification::clientList() const
{
    QSet<xcb_window_t> windows;
    constexpr uint32_t kMaxWindows = 4096;
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, false, m_root, m_clientList, XCB_ATOM_WINDOW, 0, kMaxWindows),
        nullptr));
    if (!reply || reply->format != 32)
        return windows;
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_window_t));
    for (int i = 0; i < count; ++i)
        windows.insert(ids[i]);
    return windows;
}

void StartupNotification::clientListChanged()
{
    const QSet<xcb_window_t> now = clientList();
    for (const xcb_window_t window : now) {
        if (m_known.contains(window))
            continue;
        // A window gone again answers with an error, taken here rather than logged by the toolkit.
        xcb_generic_error_t *error = nullptr;
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, false, window, m_pid, XCB_ATOM_CARDINAL, 0, 1), &error));
        std::free(error);
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4)
            emit windowMapped(pid_t(*static_cast<const uint32_t *>(xcb_get_property_value(reply.get()))));
    }
    m_known = now;
}

} // namespace ui
