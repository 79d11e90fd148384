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

/* What has been seen of the window being watched. */
struct Watch {
    const char *wantedClass;
    xcb_window_t root;
    uint8_t damageEvent;
    xcb_window_t target;
    int width;
    int height;
    xcb_rectangle_t drawn[kMaxDrawn];
    uint16_t drawnSequence[kMaxDrawn];
    int drawnCount;
    xcb_get_image_cookie_t readBack;
    int reading;
};

/* The DAMAGE extension's first event code, or -1 when the server lacks it. */
static int start_damage(void)
{
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(g_conn, &xcb_damage_id);
    if (!damage || !damage->present)
        return -1;
    free(xcb_damage_query_version_reply(
        g_conn, xcb_damage_query_version(g_conn, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), NULL));
    return damage->first_event;
}

static int watch_root(xcb_window_t root)
{
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t selected
        = xcb_change_window_attributes_checked(g_conn, root, XCB_CW_EVENT_MASK, &events);
    xcb_generic_error_t *error = xcb_request_check(g_conn, selected);
    free(error);
    return error == NULL;
}

/* A new top-level window: its class changes and its drawings are followed. */
static void on_created(struct Watch *watch, const xcb_create_notify_event_t *created)
{
    if (created->parent != watch->root || created->override_redirect)
        return;
    /* The class is set before the window is shown, maybe already now: known by
     * the first drawing, whose read-back then follows it at once. */
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(g_conn, created->window, XCB_CW_EVENT_MASK, &mask);
    xcb_damage_create(
        g_conn, xcb_generate_id(g_conn), created->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    if (watch->target == XCB_NONE && matches_class(created->window, watch->wantedClass))
        watch->target = created->window;
}

static void on_property(struct Watch *watch, const xcb_property_notify_event_t *changed)
{
    if (watch->target == XCB_NONE && changed->atom == XCB_ATOM_WM_CLASS
        && matches_class(changed->window, watch->wantedClass))
        watch->target = changed->window;
}

/* Notes a drawing into the target; the first asks for the window's pixels. */
static void on_damage(struct Watch *watch, const xcb_damage_notify_event_t *notify)
{
    if (watch->target == XCB_NONE || notify->drawable != watch->target || watch->drawnCount >= kMaxDrawn)
        return;
    watch->drawn[watch->drawnCount] = notify->area;
    watch->drawnSequence[watch->drawnCount] = notify->sequence;
    ++watch->drawnCount;
    if (watch->reading)
        return;
    watch->width = notify->geometry.width;
    watch->height = notify->geometry.height;
    watch->readBack = xcb_get_image(g_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, watch->target, 0, 0,
        (uint16_t)watch->width, (uint16_t)watch->height, UINT32_MAX);
    xcb_flush(g_conn);
    watch->reading = 1;
}

static int is_damage(const struct Watch *watch, const xcb_generic_event_t *event)
{
    return (event->response_type & 0x7f) == watch->damageEvent + XCB_DAMAGE_NOTIFY;
}

/* Follows the windows until the target's first drawing has been asked for. */
static int wait_first_drawing(struct Watch *watch)
{
    while (!watch->reading) {
        xcb_generic_event_t *event = xcb_wait_for_event(g_conn);
        if (!event) {
            fprintf(stderr, "the display closed\n");
            return 0;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY)
            on_created(watch, (const xcb_create_notify_event_t *)event);
        else if (type == XCB_PROPERTY_NOTIFY)
            on_property(watch, (const xcb_property_notify_event_t *)event);
        else if (is_damage(watch, event))
            on_damage(watch, (const xcb_damage_notify_event_t *)event);
        free(event);
    }
    return 1;
}

static int save_read_back(const struct Watch *watch, const char *path)
{
    xcb_get_image_reply_t *image = xcb_get_image_reply(g_conn, watch->readBack, NULL);
    if (!image || image->depth != 24
        || xcb_get_image_data_length(image) != watch->width * watch->height * 4) {
        fprintf(stderr, "cannot read the window back\n");
        free(image);
        return 0;
    }
    const int written = write_ppm(path, image, watch->width, watch->height);
    free(image);
    if (!written)
        fprintf(stderr, "cannot write %s\n", path);
    return written;
}

/* Every event that arose before the read-back has arrived with or before its
 * reply; those read from the socket are queued. */
static void take_queued_drawings(struct Watch *watch)
{
    xcb_generic_event_t *event;
    while ((event = xcb_poll_for_queued_event(g_conn))) {
        if (is_damage(watch, event))
            on_damage(watch, (const xcb_damage_notify_event_t *)event);
        free(event);
    }
}

static void print_drawn_before_read_back(const struct Watch *watch)
{
    printf("size %d %d\n", watch->width, watch->height);
    for (int i = 0; i < watch->drawnCount; ++i) {
        if ((int16_t)(watch->drawnSequence[i] - (uint16_t)watch->readBack.sequence) < 0)
            printf("drawn %d %d %d %d\n", watch->drawn[i].x, watch->drawn[i].y, watch->drawn[i].width,
                watch->drawn[i].height);
    }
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
    static struct Watch watch;
    watch.wantedClass = argv[1];
    const int damageEvent = start_damage();
    if (damageEvent < 0) {
        fprintf(stderr, "the X server lacks DAMAGE\n");
        return 1;
    }
    watch.damageEvent = (uint8_t)damageEvent;
    watch.root = xcb_setup_roots_iterator(xcb_get_setup(g_conn)).data->root;
    if (!watch_root(watch.root)) {
        fprintf(stderr, "cannot watch the root window\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);

    if (!wait_first_drawing(&watch) || !save_read_back(&watch, argv[2]))
        return 1;
    take_queued_drawings(&watch);
    print_drawn_before_read_back(&watch);
    xcb_disconnect(g_conn);
    return 0;
}
