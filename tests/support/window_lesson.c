/* Stands in for a lesson program that shows a window some time after it
 * starts: appends "pid=PID<TAB>id=DESKTOP_STARTUP_ID" to the file named by
 * VL_WINDOW_LESSON_LOG, waits until the file LOG.PID.go exists, then maps a
 * top-level window with _NET_WM_PID and stays until it is killed. With
 * VL_WINDOW_LESSON_REMOVE=1 it ends its startup notification itself, as the
 * common toolkits do. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "x11_atom.h"

static void send_remove(xcb_connection_t *c, xcb_window_t root, xcb_window_t from, const char *id)
{
    char text[512];
    const int length = snprintf(text, sizeof text, "remove: ID=%s", id) + 1;
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    for (int offset = 0; offset < length; offset += 20) {
        xcb_client_message_event_t m;
        memset(&m, 0, sizeof m);
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 8;
        m.window = from;
        m.type = offset == 0 ? begin : more;
        memcpy(m.data.data8, text + offset, length - offset < 20 ? (size_t)(length - offset) : 20);
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, (const char *)&m);
    }
}

int main(void)
{
    const char *log = getenv("VL_WINDOW_LESSON_LOG");
    const char *id = getenv("DESKTOP_STARTUP_ID");
    if (!log)
        return 2;
    FILE *f = fopen(log, "a");
    if (!f)
        return 3;
    fprintf(f, "pid=%d\tid=%s\n", (int)getpid(), id ? id : "");
    fclose(f);

    char go[4096];
    snprintf(go, sizeof go, "%s.%d.go", log, (int)getpid());
    const struct timespec poll = {0, 20 * 1000 * 1000};
    while (access(go, F_OK) != 0)
        nanosleep(&poll, NULL);

    int screen = 0;
    xcb_connection_t *c = xcb_connect(NULL, &screen);
    if (xcb_connection_has_error(c))
        return 4;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t background = it.data->white_pixel;
    /* In the bottom-right corner, away from the launcher's buttons and the pointer on them. */
    const int16_t x = (int16_t)(it.data->width_in_pixels - 240),
                  y = (int16_t)(it.data->height_in_pixels - 160);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, x, y, 200, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &background);
    /* WM_NORMAL_HINTS with a user-given position, which the window manager keeps. */
    uint32_t hints[18] = {1 /* USPosition */, (uint32_t)x, (uint32_t)y, 200, 120};
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const uint32_t pid = (uint32_t)getpid();
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, strlen("lesson"), "lesson");
    xcb_map_window(c, window);
    const char *remove = getenv("VL_WINDOW_LESSON_REMOVE");
    if (remove && strcmp(remove, "1") == 0 && id && id[0])
        send_remove(c, root, window, id);
    xcb_flush(c);
    xcb_generic_event_t *e;
    while ((e = xcb_wait_for_event(c)))
        free(e);
    return 0;
}
