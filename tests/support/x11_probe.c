/* Reads what the launcher shows on the X server, for the end-to-end tests:
 *   x11_probe cursor    prints the pointer's cursor as "serial=N name=NAME
 *                       image=HASH", read through XFixes;
 *   x11_probe messages  prints each startup-notification message sent to the
 *                       root window, one a line, until it is killed. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

#include "x11_atom.h"
#include <xcb/xfixes.h>

static int cursor(xcb_connection_t *c)
{
    xcb_xfixes_query_version_reply_t *v
        = xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), NULL);
    if (!v)
        return 1;
    free(v);
    xcb_xfixes_get_cursor_image_and_name_reply_t *r
        = xcb_xfixes_get_cursor_image_and_name_reply(c, xcb_xfixes_get_cursor_image_and_name(c), NULL);
    if (!r)
        return 1;
    /* FNV-1a over the size, hot spot and pixels: the shape, whatever its serial. */
    uint64_t hash = 1469598103934665603ull;
    const uint32_t head[4] = {r->width, r->height, r->xhot, r->yhot};
    const uint8_t *bytes = (const uint8_t *)head;
    for (size_t i = 0; i < sizeof head; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    const uint32_t *pixels = xcb_xfixes_get_cursor_image_and_name_cursor_image(r);
    bytes = (const uint8_t *)pixels;
    for (size_t i = 0; i < (size_t)r->width * r->height * 4; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    printf("serial=%u name=%.*s image=%016llx\n", r->cursor_serial,
        xcb_xfixes_get_cursor_image_and_name_name_length(r), xcb_xfixes_get_cursor_image_and_name_name(r),
        (unsigned long long)hash);
    free(r);
    return 0;
}

static int messages(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    /* Ready to receive: the test waits for this line. */
    printf("listening\n");
    fflush(stdout);
    /* One message at a time per sender is enough here: the launcher sends each whole. */
    char text[4096];
    size_t length = 0;
    xcb_generic_event_t *e;
    while ((e = xcb_wait_for_event(c))) {
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const xcb_client_message_event_t *m = (const xcb_client_message_event_t *)e;
            if (m->format == 8 && (m->type == begin || m->type == more)) {
                if (m->type == begin)
                    length = 0;
                for (int i = 0; i < 20 && length < sizeof text - 1; ++i) {
                    const char ch = (char)m->data.data8[i];
                    if (ch == '\0') {
                        printf("%.*s\n", (int)length, text);
                        fflush(stdout);
                        length = 0;
                        break;
                    }
                    text[length++] = ch;
                }
            }
        }
        free(e);
    }
    return 0;
}

int main(int argc, char **argv)
{
    int screen = 0;
    xcb_connection_t *c = xcb_connect(NULL, &screen);
    if (argc != 2 || xcb_connection_has_error(c))
        return 2;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen; ++i)
        xcb_screen_next(&it);
    if (strcmp(argv[1], "cursor") == 0)
        return cursor(c);
    if (strcmp(argv[1], "messages") == 0)
        return messages(c, it.data->root);
    return 2;
}
