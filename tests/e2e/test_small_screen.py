"""On a screen lower than the controls the maximised window keeps its bottom
panel along the bottom edge with the page control drawn over it; scrolling to
the end moves the page control and the background clear of the panel, which
stays where it is."""

import harness
from harness import PAGE_CONTROL, PAGE_COLOR, TAB_STRIP_WIDTH

PANEL_HEIGHT = 33
CLOCK_WIDTH = 241
# The page control's bottom edge plus the panel: the height of the scroll range.
SCROLL_HEIGHT = 538
PAGE_OUTLINE_COLOR = (145, 155, 156)
PANEL_BORDER_COLOR = (215, 216, 184)


def clock_ink(pixel):
    # Blue digits on the grey face.
    return pixel[2] - pixel[0] > 60


class SmallScreenTest(harness.DisplayTest):
    screen_size = (640, 480)

    def test_panel_keeps_to_the_bottom_edge(self):
        launcher = self.start()
        page_left, _, page_width, _ = PAGE_CONTROL
        frame_left = page_left + TAB_STRIP_WIDTH
        frame_right = page_left + page_width - 1
        _, _, _, height = launcher.client_rect()
        self.assertLess(height, SCROLL_HEIGHT)
        panel_top = height - PANEL_HEIGHT

        def faults(scrolled):
            cx, cy, _, _ = launcher.client_rect()
            shot = self.display.screenshot()
            found = []

            def expect(px, py, wanted, what):
                seen = shot.pixel(cx + px, cy + py)
                if not wanted(seen):
                    found.append("%s at %d,%d is %r" % (what, px, py, seen))

            def color(c):
                return lambda seen: seen == c
            # Right of the page control, left of the vertical scroll bar.
            for px in range(frame_right + 10, frame_right + 200, 20):
                expect(px, panel_top, color(PANEL_BORDER_COLOR), "panel top")
                expect(px, height - 1, color(PANEL_BORDER_COLOR), "panel bottom")
            # The clock's digits lie in the page control's columns.
            shows_digits = any(clock_ink(shot.pixel(cx + c, cy + panel_top + r))
                               for c in range(CLOCK_WIDTH) for r in range(PANEL_HEIGHT))
            if shows_digits != scrolled:
                found.append("clock digits %s" % ("hidden" if scrolled else "shown"))
            if scrolled:
                # The page control's bottom edge lies on the row above the panel.
                for px in range(frame_left, frame_right + 1, 10):
                    expect(px, panel_top - 1, color(PAGE_OUTLINE_COLOR), "page frame bottom")
            else:
                # The page control, frame and page, drawn over the panel's rows.
                for py in range(panel_top, height):
                    expect(frame_right, py, color(PAGE_OUTLINE_COLOR), "page frame right")
                    expect(frame_right - 1, py, color(PAGE_COLOR), "page")
                    expect(frame_right + 1, py,
                           lambda seen: seen != PAGE_OUTLINE_COLOR, "right of the page frame")
            return found

        def check(scrolled, what):
            try:
                harness.wait_for(lambda: not faults(scrolled), what)
            except AssertionError as e:
                raise AssertionError("%s: %s" % (e, "; ".join(faults(scrolled)[:10])))

        check(False, "the page control over the panel")
        # The wheel over the background scrolls to the end.
        x, y = launcher.client_to_screen(frame_right + 100, 200)
        self.display.run(["xdotool", "mousemove", str(x), str(y),
                          "click", "--repeat", "5", "--delay", "50", "5"])
        check(True, "the page control above the panel")

        self.display.close_request(launcher.window)
        self.assertEqual(launcher.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
