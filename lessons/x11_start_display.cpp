#include "lessons/x11_start_display.h"

#include <QSocketNotifier>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace lessons {

namespace {

// Each client message carries this many bytes of the text.
constexpr int kChunk = 20;
constexpr uint32_t kMaxWindows = 4096;

// A reply of the X server, which xcb allocates with malloc.
struct Free {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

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

} // namespace

X11StartDisplay *X11StartDisplay::open(QObject *parent)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return new X11StartDisplay(connection, screen, parent);
}

X11StartDisplay::X11StartDisplay(xcb_connection_t *connection, int screen, QObject *parent)
    : StartDisplay(parent)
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

    // All four asked at once: one round trip.
    constexpr std::array<const char *, 4> kNames
        = {"_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO", "_NET_CLIENT_LIST", "_NET_WM_PID"};
    std::array<xcb_intern_atom_cookie_t, 4> cookies {};
    for (size_t i = 0; i < kNames.size(); ++i)
        cookies[i] = xcb_intern_atom(m_connection, false, uint16_t(std::strlen(kNames[i])), kNames[i]);
    std::array<xcb_atom_t *, 4> atoms = {&m_begin, &m_more, &m_clientList, &m_pid};
    for (size_t i = 0; i < cookies.size(); ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        *atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The messages go to the root window with PropertyChangeMask, which also
    // tells of a changed client list; windows mapped on the root tell of
    // themselves where no window manager keeps that list (XWayland under
    // weston). The connection is ours alone, so this selection replaces no one's.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // The protocol wants a window of the sender's own to send from.
    m_sender = xcb_generate_id(m_connection);
    const uint32_t overrideRedirect = 1;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_sender, m_root, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    // Only windows mapped from now on belong to the start.
    m_known = clientList();

    auto *notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
        readEvents();
        // A display that went away stays readable at its end: nothing more comes.
        if (xcb_connection_has_error(m_connection))
            notifier->setEnabled(false);
    });
    // Replies above may have brought events in with them.
    readEvents();
}

X11StartDisplay::~X11StartDisplay()
{
    // The notifier watches the connection's descriptor: gone before it closes.
    qDeleteAll(findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly));
    xcb_disconnect(m_connection);
}

void X11StartDisplay::announce(const QByteArray &id, const QByteArray &program)
{
    const QByteArray name = program.mid(program.lastIndexOf('/') + 1);
    send("new: ID=" + quoted(id) + " NAME=" + quoted(name) + " SCREEN=" + QByteArray::number(m_screen)
        + " BIN=" + quoted(name));
}

void X11StartDisplay::remove(const QByteArray &id)
{
    send("remove: ID=" + quoted(id));
}

void X11StartDisplay::send(const QByteArray &message)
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

void X11StartDisplay::readEvents()
{
    // Also those that came in while a reply was awaited.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
}

void X11StartDisplay::handle(const xcb_generic_event_t *event)
{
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
            received(m_partial.take(client->window), client->window);
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (map->event == m_root && !map->override_redirect)
            windowOnRootMapped(map->window);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (property->window == m_root && property->atom == m_clientList)
            clientListChanged();
        break;
    }
    default:
        break;
    }
}

void X11StartDisplay::received(const QByteArray &message, xcb_window_t sender)
{
    if (!message.startsWith("remove:"))
        return;
    const QByteArray id = valueOf(message, "ID");
    if (!id.isEmpty())
        emit removed(id, pidOf(sender));
}

pid_t X11StartDisplay::pidOf(xcb_window_t window)
{
    // A window gone again answers with an error, which is no failure here.
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, false, window, m_pid, XCB_ATOM_CARDINAL, 0, 1), &error));
    std::free(error);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return 0;
    return pid_t(*static_cast<const uint32_t *>(xcb_get_property_value(reply.get())));
}

void X11StartDisplay::windowOnRootMapped(xcb_window_t window)
{
    pid_t pid = pidOf(window);
    if (pid == 0) {
        // A window manager's frame: the client's window is one of its children.
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), &error));
        std::free(error);
        if (!tree)
            return;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; pid == 0 && i < xcb_query_tree_children_length(tree.get()); ++i)
            pid = pidOf(children[i]);
    }
    if (pid != 0)
        emit windowMapped(pid);
}

QSet<xcb_window_t> X11StartDisplay::clientList()
{
    QSet<xcb_window_t> windows;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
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

void X11StartDisplay::clientListChanged()
{
    const QSet<xcb_window_t> now = clientList();
    for (const xcb_window_t window : now) {
        if (m_known.contains(window))
            continue;
        if (const pid_t pid = pidOf(window))
            emit windowMapped(pid);
    }
    m_known = now;
}

} // namespace lessons
