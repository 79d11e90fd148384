/* Catches the first frame that a program draws into its top-level window.
 *
 *     vl_first_frame WM_CLASS IMAGE
 *
 * Start it before the program; it prints "ready" once it watches. It follows
 * every top-level window created from then on, and at the first drawing into
 * one whose WM_CLASS names WM_CLASS it reads the window's pixels back into
 * IMAGE (binary PPM). It then prints the window's size and every rectangle drawn
 * into the window before the pixels were read, "drawn X Y W H" one a line, so
 * that the caller knows whether the image holds more than the first drawing.
 * The X server stamps each event with the last request of ours it had handled
 * when the event arose: a drawing stamped before the read-back is in the image,
 * any later one is not. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>

enum { kMaxDrawn = 4096 };

static xcb_connection_t *g_conn;

static int matches_class(xcb_window_t window, const char *wanted)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        g_conn, xcb_get_property(g_conn, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), NULL);
    int found = 0;
    if (reply) {
        /* Instance and class, each ended by a zero byte. */
        const char *value = xcb_get_property_value(reply);
        const int length = xcb_get_property_value_length(reply);
        for (int at = 0; at < length && !found; at += (int)strnlen(value + at, (size_t)(length - at)) + 1)
            found = strncmp(value + at, wanted, (size_t)(length - at)) == 0;
        free(reply);
    }
    return found;
}

static int write_ppm(const char *path, const xcb_get_image_reply_t *image, int width, int height)
{
    FILE *f = fopen(path, "wb");
    if (!f)
        return 0;
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    /* 24-bit colour in 32-bit pixels, blue in the lowest byte. */
    const uint8_t *data = xcb_get_image_data(image);
    for (int i = 0; i < width * height; ++i) {
        const uint8_t rgb[3] = {data[4 * i + 2], data[4 * i + 1], data[4 * i]};
        fwrite(rgb, 1, 3, f);
    }
    return fclose(f) == 0;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s WM_CLASS IMAGE\n", argv[0]);
        return 2;
    }
    g_conn = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(g_conn)) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(g_conn, &xcb_damage_id);
    if (!damage || !damage->present) {
        fprintf(stderr, "the X server lacks DAMAGE\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(
        g_conn, xcb_damage_query_version(g_conn, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), NULL));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(g_conn)).data->root;
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected
        = xcb_change_window_attributes_checked(g_conn, root, XCB_CW_EVENT_MASK, &events);
    if (xcb_request_check(g_conn, selected)) {
        fprintf(stderr, "cannot watch the root window\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);

    xcb_window_t target = XCB_NONE;
    int width = 0;
    int height = 0;
    xcb_rectangle_t drawn[kMaxDrawn];
    uint16_t drawnSequence[kMaxDrawn];
    int drawnCount = 0;
    xcb_get_image_cookie_t readBack = {0};
    int reading = 0;

    for (;;) {
        xcb_generic_event_t *event = xcb_wait_for_event(g_conn);
        if (!event) {
            fprintf(stderr, "the display closed\n");
            return 1;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const xcb_create_notify_event_t *created = (const xcb_create_notify_event_t *)event;
            if (created->parent == root && !created->override_redirect) {
                /* The class is set before the window is shown, maybe already
                 * now: known by the first drawing, whose read-back then
                 * follows it at once. */
                const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(g_conn, created->window, XCB_CW_EVENT_MASK, &mask);
                xcb_damage_create(
                    g_conn, xcb_generate_id(g_conn), created->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                if (target == XCB_NONE && matches_class(created->window, argv[1]))
                    target = created->window;
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const xcb_property_notify_event_t *changed = (const xcb_property_notify_event_t *)event;
            if (target == XCB_NONE && changed->atom == XCB_ATOM_WM_CLASS
                && matches_class(changed->window, argv[1]))
                target = changed->window;
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const xcb_damage_notify_event_t *notify = (const xcb_damage_notify_event_t *)event;
            if (target != XCB_NONE && notify->drawable == target && drawnCount < kMaxDrawn) {
                drawn[drawnCount] = notify->area;
                drawnSequence[drawnCount] = notify->sequence;
                ++drawnCount;
                if (!reading) {
                    width = notify->geometry.width;
                    height = notify->geometry.height;
                    readBack = xcb_get_image(g_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, target, 0, 0, (uint16_t)width,
                        (uint16_t)height, UINT32_MAX);
                    xcb_flush(g_conn);
                    reading = 1;
                }
            }
        }
        free(event);
        if (!reading)
            continue;
        xcb_get_image_reply_t *image = xcb_get_image_reply(g_conn, readBack, NULL);
        if (!image || image->depth != 24 || xcb_get_image_data_length(image) != width * height * 4) {
            fprintf(stderr, "cannot read the window back\n");
            return 1;
        }
        if (!write_ppm(argv[2], image, width, height)) {
            fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        free(image);
        /* Every event that arose before the read-back has arrived with or before
         * its reply; those read from the socket are queued. */
        while ((event = xcb_poll_for_queued_event(g_conn))) {
            const xcb_damage_notify_event_t *notify = (const xcb_damage_notify_event_t *)event;
            if ((event->response_type & 0x7f) == damage->first_event + XCB_DAMAGE_NOTIFY
                && notify->drawable == target && drawnCount < kMaxDrawn) {
                drawn[drawnCount] = notify->area;
                drawnSequence[drawnCount] = notify->sequence;
                ++drawnCount;
            }
            free(event);
        }
        printf("size %d %d\n", width, height);
        for (int i = 0; i < drawnCount; ++i) {
            if ((int16_t)(drawnSequence[i] - (uint16_t)readBack.sequence) < 0)
                printf("drawn %d %d %d %d\n", drawn[i].x, drawn[i].y, drawn[i].width, drawn[i].height);
        }
        xcb_disconnect(g_conn);
        return 0;
    }
}
