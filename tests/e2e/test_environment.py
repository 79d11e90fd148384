"""The launcher works where home, runtime and cache folders cannot be written,
with no locale settings or a locale whose clock does not use colons, and on a
small screen: maximised, the clock running, a lesson launching, exit code 0."""

import collections
import json
import os
import subprocess
import tempfile
import unittest

import harness
from harness import PAGE2, PAGE_CONTROL, PAGE_COLOR

FINNISH = "fi_FI.UTF-8"
LOCALE_VARIABLES = ["LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME",
                    "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES", "LC_PAPER", "LC_NAME",
                    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"]

# Bottom panel and clock, at the bottom-left of the client area.
PANEL_HEIGHT = 33
CLOCK_WIDTH = 241
OUTLINE_COLOR = (145, 155, 156)
PANEL_BORDER_COLOR = (215, 216, 184)

# Where the clock is looked for: a band along the bottom of the client area,
# near its left edge.
SEARCH_ROWS = 120
SEARCH_COLUMNS = 16
DIGIT_CELLS = (0, 1, 3, 4, 6, 7)
SEPARATOR_CELLS = (2, 5)


def clock_ink(pixel):
    # Blue digits on the grey face.
    return pixel[2] - pixel[0] > 60


def draw_clock(folder, locale, times=()):
    """The clock's layout, {"size": [w, h], "cells": [[x, y, w, h], ...]}, and
    the face showing each time as the launcher's clock draws it."""
    run = subprocess.run([harness.options().clock_face, folder, locale] + list(times),
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=harness.WORK_TIMEOUT)
    if run.returncode != 0:
        raise RuntimeError("the clock's face was not drawn: " + run.stderr.decode(errors="replace"))
    faces = {}
    for t in times:
        with open(os.path.join(folder, t.replace(":", "") + ".ppm"), "rb") as f:
            faces[t] = harness.Image(0, 0, *harness._parse_ppm(f.read()))
    return json.loads(run.stdout), faces


_layout = None


def clock_layout():
    global _layout
    if _layout is None:
        with tempfile.TemporaryDirectory() as folder:
            _layout = draw_clock(folder, "C")[0]
    return _layout


def find_clock(shot, size):
    """The top-left corner of the clock's box in the screenshot: two 1 px bevels,
    raised outside and sunken inside, whatever the palette's colours."""
    width, height = size
    right, bottom = width - 1, height - 1

    def box_at(x, y):
        light, dark = shot.pixel(x, y), shot.pixel(x + right, y + bottom)
        if light == dark:
            return False
        # (columns, rows, colour): outer top, left, right, bottom; then the inner ones.
        edges = [(range(x, x + right), [y], light),
                 ([x], range(y, y + bottom), light),
                 ([x + right], range(y, y + height), dark),
                 (range(x, x + width), [y + bottom], dark),
                 (range(x + 1, x + right - 1), [y + 1], dark),
                 ([x + 1], range(y + 1, y + bottom - 1), dark),
                 ([x + right - 1], range(y + 1, y + bottom), light),
                 (range(x + 1, x + right), [y + bottom - 1], light)]
        return all(shot.pixel(px, py) == color
                   for columns, rows, color in edges for py in rows for px in columns)

    lowest = shot.y + shot.height - height
    highest = max(shot.y, shot.y + shot.height - SEARCH_ROWS)
    for y in range(lowest, highest - 1, -1):
        for x in range(shot.x, min(shot.x + SEARCH_COLUMNS, shot.x + shot.width - width + 1)):
            if box_at(x, y):
                return x, y
    return None


def read_face(shot, left, top, cells):
    """The separators of the clock whose box is at left, top; None until each
    of its eight cells shows a character."""
    def inked_rows(cell, columns=None):
        x, y, w, h = cell
        return [r for r in range(h)
                if any(clock_ink(shot.pixel(left + x + c, top + y + r))
                       for c in (range(w) if columns is None else columns))]
    digits = [inked_rows(cells[i]) for i in DIGIT_CELLS]
    if not all(digits):
        return None
    ink_top = min(rows[0] for rows in digits)
    ink_bottom = max(rows[-1] for rows in digits)
    separators = []
    for i in SEPARATOR_CELLS:
        # Only the middle columns: a "4" next door reaches into the cell's edge.
        middle = cells[i][2] // 2
        rows = inked_rows(cells[i], range(middle - 1, middle + 2))
        if not rows:
            return None
        # A colon has a dot at mid-height; a full stop only sits on the baseline.
        separators.append(":" if rows[0] - ink_top < (ink_bottom - ink_top) / 2 else ".")
    return separators


def read_clock(launcher):
    """The clock's separators as drawn, once it shows its time."""
    layout = clock_layout()
    width, height = layout["size"]
    last = {}

    def read():
        # The window may still be taking its maximised size.
        x, y, client_width, client_height = launcher.client_rect()
        band_top = max(y, y + client_height - SEARCH_ROWS)
        shot = launcher.display.screenshot(x, band_top, min(client_width, width + SEARCH_COLUMNS),
                                           y + client_height - band_top)
        place = find_clock(shot, (width, height))
        last.update(shot=shot, place=place)
        return place is not None and read_face(shot, *place, layout["cells"])
    try:
        return harness.wait_for(read, "the clock to show its time")
    except AssertionError as e:
        shot, place = last["shot"], last["place"]
        if place is None:
            seen = "no clock's box in %dx%d at %d,%d" % (shot.width, shot.height, shot.x, shot.y)
        else:
            seen = "its ink at %r:\n%s" % (place, "\n".join(
                "".join("#" if clock_ink(shot.pixel(place[0] + c, place[1] + r)) else "."
                        for c in range(width)) for r in range(height)))
        # What the screen shows there instead, and what the launcher is doing.
        colours = collections.Counter(shot.pixel(shot.x + c, shot.y + r)
                                      for r in range(shot.height) for c in range(shot.width))
        raise AssertionError("%s; %s\nwindow %r, commonest colours there %r\n%s" % (
            e, seen, launcher.display.geometry(launcher.window), colours.most_common(4),
            harness.describe_threads(launcher.pid)))


class ClockReaderTest(unittest.TestCase):
    """The reader against faces that the clock itself draws, not the time of day."""

    TIMES = ["00:00:00", "04:44:40", "14:41:47", "16:40:41", "20:00:00", "23:59:59", "11:11:11",
             "09:19:29", "12:34:56", "17:27:37", "08:48:58", "04:04:04", "21:14:44"]

    def read_drawn(self, locale, separator):
        with tempfile.TemporaryDirectory() as folder:
            layout, faces = draw_clock(folder, locale, self.TIMES)
        for text, face in faces.items():
            with self.subTest(locale=locale, time=text):
                place = find_clock(face, layout["size"])
                self.assertEqual(place, (0, 0))
                self.assertEqual(read_face(face, 0, 0, layout["cells"]), [separator] * 2)
        return layout, faces

    def test_colons(self):
        self.read_drawn("C", ":")

    def test_full_stops(self):
        self.read_drawn("fi_FI", ".")

    def test_a_cell_without_its_character_is_not_read(self):
        layout, faces = self.read_drawn("C", ":")
        face = faces["14:41:47"]
        face_colour = face.pixel(layout["cells"][0][0] - 1, layout["cells"][0][1])
        for cell in (4, 5):
            x, y, w, h = layout["cells"][cell]
            data = bytearray(face.data)
            for r in range(y, y + h):
                for c in range(x, x + w):
                    i = (r * face.width + c) * 3
                    data[i:i + 3] = bytes(face_colour)
            blank = harness.Image(0, 0, face.width, face.height, bytes(data))
            with self.subTest(cell=cell):
                self.assertIsNone(read_face(blank, 0, 0, layout["cells"]))


class EnvironmentTest(harness.DisplayTest):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Qt takes the clock's format from its own locale data whatever glibc has;
        # a compiled locale also gives glibc a decimal comma and Finnish formats.
        cls.locales = os.path.join(cls.workdir, "locales")
        os.mkdir(cls.locales)
        subprocess.run(["localedef", "-i", "fi_FI", "-f", "UTF-8",
                        os.path.join(cls.locales, FINNISH)],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True,
                       timeout=harness.WORK_TIMEOUT)

    def read_only_folder(self):
        """A folder where the launcher can create nothing, and the command that
        runs it so: root writes anywhere unless it gives up that capability."""
        folder = os.path.join(self.root, "read-only")
        os.mkdir(folder, 0o555)
        os.chmod(folder, 0o555)
        prefix = []
        if os.geteuid() == 0:
            prefix = ["setpriv", "--bounding-set", "-dac_override", "--"]
        probe = subprocess.run(prefix + ["sh", "-c", '! mkdir "$1/probe" 2>/dev/null', "sh",
                                         folder], stdin=subprocess.DEVNULL)
        return folder, prefix, probe.returncode == 0

    def test_hostile_environments(self):
        read_only, prefix, unwritable = self.read_only_folder()
        missing = os.path.join(read_only, "missing", "home")
        no_locale = {name: None for name in LOCALE_VARIABLES}
        finnish = dict(no_locale, LANG=FINNISH)
        compiled_finnish = dict(finnish, LOCPATH=self.locales)
        # The display's environment points the XDG folders into its writable home.
        home_only = {"XDG_CONFIG_HOME": None, "XDG_CACHE_HOME": None}
        rows = [
            ("read-only home", dict(home_only, HOME=read_only), ":"),
            ("home that does not exist", dict(home_only, HOME=missing), ":"),
            ("no runtime folder", {"XDG_RUNTIME_DIR": None}, ":"),
            ("runtime folder that cannot be made", {"XDG_RUNTIME_DIR": missing}, ":"),
            ("read-only config and cache",
             {"XDG_CONFIG_HOME": read_only, "XDG_CACHE_HOME": read_only}, ":"),
            ("no locale variables", no_locale, ":"),
            ("Finnish, not compiled for glibc", finnish, "."),
            ("Finnish, compiled for glibc", compiled_finnish, "."),
            ("Finnish time format only",
             dict(no_locale, LANG="C.UTF-8", LC_TIME=FINNISH, LOCPATH=self.locales), "."),
            ("all at once", dict(compiled_finnish, HOME=missing, XDG_RUNTIME_DIR=None,
                                 XDG_CONFIG_HOME=read_only, XDG_CACHE_HOME=read_only), "."),
        ]
        for name, env, separator in rows:
            with self.subTest(name):
                if not unwritable and {read_only, missing} & set(env.values()):
                    self.skipTest("cannot make a folder read-only for the launcher")
                launcher = self.start(env=env, prefix=prefix if unwritable else [])
                self.assertEqual(read_clock(launcher), [separator] * 2)

                launcher.click_button(2, 1)
                record = launcher.wait_records(1)[0]
                self.assertStarted(record, launcher.course, PAGE2[1], launcher)

                self.display.key("F10", "Right", "Right", "Return")
                self.assertEqual(launcher.wait_exit(), 0)
                launcher.cleanup()


class SmallScreenTest(harness.DisplayTest):
    screen_size = (800, 600)

    def test_everything_fits_on_800_by_600(self):
        launcher = self.start()
        page_left, page_top, page_width, page_height = PAGE_CONTROL
        frame_left = page_left + harness.TAB_STRIP_WIDTH
        frame_right = page_left + page_width - 1
        frame_bottom = page_top + page_height - 1

        def faults():
            x, y, width, height = self.display.geometry(launcher.window)
            if x + width > 800 or y + height > 600:
                return ["window at %d,%d sized %dx%d" % (x, y, width, height)]
            cx, cy, cwidth, cheight = launcher.client_rect()
            shot = self.display.screenshot()
            found = []

            def expect(px, py, color, what):
                seen = shot.pixel(cx + px, cy + py)
                if seen != color:
                    found.append("%s at %d,%d is %r" % (what, px, py, seen))
            # The page control reaches row 504; the bottom panel must start below
            # it, or scroll bars would have taken its place.
            panel_top = cheight - PANEL_HEIGHT
            if panel_top <= frame_bottom:
                found.append("client area %dx%d" % (cwidth, cheight))
            for px in range(frame_left, frame_right + 1):
                expect(px, frame_bottom, OUTLINE_COLOR, "page frame bottom")
            for py in range(page_top + 1, frame_bottom):
                expect(frame_right, py, OUTLINE_COLOR, "page frame right")
            expect(frame_right - 1, frame_bottom - 1, PAGE_COLOR, "page")
            # The panel's outline shows right of the clock, along the top and
            # bottom rows and down the right end.
            for px in range(CLOCK_WIDTH + 10, cwidth - 10, 50):
                expect(px, panel_top, PANEL_BORDER_COLOR, "panel top")
                expect(px, cheight - 1, PANEL_BORDER_COLOR, "panel bottom")
            expect(cwidth - 1, panel_top + PANEL_HEIGHT // 2, PANEL_BORDER_COLOR, "panel end")
            return found

        try:
            harness.wait_for(lambda: not faults(), "the window to fit with all of its parts")
        except AssertionError as e:
            raise AssertionError("%s: %s" % (e, "; ".join(faults()[:10])))
        self.assertEqual(read_clock(launcher), [":", ":"])

        launcher.click_button(2, 3)
        self.assertStarted(launcher.wait_records(1)[0], launcher.course, PAGE2[3], launcher)
        self.display.close_request(launcher.window)
        self.assertEqual(launcher.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
