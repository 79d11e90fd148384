"""On a screen lower than the controls the maximised window keeps its bottom
panel along the bottom edge with the page control drawn over it; scrolling to
the end moves the page control and the background clear of the panel, which
stays where it is. The first frame that reaches the screen is already laid
out so."""

import os
import select
import subprocess

import harness
from harness import PAGE_CONTROL, PAGE_COLOR, TAB_STRIP_WIDTH

PANEL_HEIGHT = 33
CLOCK_WIDTH = 241
# The page control's bottom edge plus the panel: the height of the scroll range.
SCROLL_HEIGHT = 538
# Starts whose first frame is to be caught on its own, and the most starts that
# may be made for them: on a busy machine the next frame can come first.
FIRST_FRAMES = 3
MOST_STARTS = 12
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
        self.close(launcher)

    def test_first_frame_is_laid_out_for_the_screen(self):
        """No frame without the scroll bar before it: the first frame equals the one
        the window settles on, but for the tab's focus rectangle, which comes
        with the window's activation."""
        caught = 0
        for start in range(MOST_STARTS):
            if caught == FIRST_FRAMES:
                break
            first, drawn, launcher = self.first_frame(start)
            width, height, _ = first
            if any(rect != (0, 0, width, height) for rect in drawn):
                # Read back after a repaint of part of the window, not the first frame alone.
                self.close(launcher)
                continue
            caught += 1

            def pixel(x, y):
                i = (y * width + x) * 3
                return tuple(first[2][i:i + 3])
            # The panel's outline along the bottom edge, its right end left of the scroll bar.
            panel_top = height - PANEL_HEIGHT
            page_right = PAGE_CONTROL[0] + PAGE_CONTROL[2]
            self.assertEqual(pixel(page_right + 20, panel_top), PANEL_BORDER_COLOR)
            self.assertEqual(pixel(page_right + 20, height - 1), PANEL_BORDER_COLOR)
            middle = panel_top + PANEL_HEIGHT // 2
            outline_right = max(x for x in range(width) if pixel(x, middle) == PANEL_BORDER_COLOR)
            self.assertLess(outline_right, width - 1, "no room for the scroll bar")

            # The window as it settles, row by row, less the tab strip's columns.
            x, y, _, _ = self.display.geometry(launcher.window)
            tabs = slice(PAGE_CONTROL[0] * 3, (PAGE_CONTROL[0] + TAB_STRIP_WIDTH) * 3)

            def differing_rows():
                shot = self.display.screenshot(x, y, width, height).data
                rows = []
                for row in range(height):
                    a = bytearray(first[2][row * width * 3:(row + 1) * width * 3])
                    b = bytearray(shot[row * width * 3:(row + 1) * width * 3])
                    a[tabs] = b[tabs] = b""
                    if a != b:
                        rows.append(row)
                return rows
            try:
                harness.wait_for(lambda: not differing_rows(), "the window to settle on its first frame")
            except AssertionError:
                rows = differing_rows()
                self.fail("start %d: the first frame differs from the window's in %d rows, %d to %d"
                          % (start, len(rows), rows[0], rows[-1]))
            self.close(launcher)
        self.assertEqual(caught, FIRST_FRAMES, "first frames caught alone in %d starts" % MOST_STARTS)

    def first_frame(self, start):
        """Starts the launcher; returns its first frame (width, height, pixels), every
        rectangle drawn into the window before it was read back, and the launcher."""
        path = os.path.join(self.root, "first-frame-%d.ppm" % start)
        watcher = self.display._spawn([harness.options().first_frame, "videolectures", path],
                                      "first_frame.log", env=self.display.env, stdout=subprocess.PIPE)
        self.addCleanup(watcher.stdout.close)
        self.addCleanup(harness.end_process, watcher)
        ready, _, _ = select.select([watcher.stdout], [], [], harness.TIMEOUT)
        self.assertTrue(ready and watcher.stdout.readline() == b"ready\n", "the frame watcher did not start")
        launcher = self.start()
        try:
            out, _ = watcher.communicate(timeout=harness.TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail("no frame of the main window seen")
        self.assertEqual(watcher.returncode, 0, "the frame watcher failed")
        drawn = [tuple(int(v) for v in line.split()[1:]) for line in out.decode().splitlines()
                 if line.startswith("drawn ")]
        with open(path, "rb") as f:
            return harness._parse_ppm(f.read()), drawn, launcher

    def close(self, launcher):
        self.display.close_request(launcher.window)
        self.assertEqual(launcher.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
