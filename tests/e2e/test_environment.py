"""The launcher works where home, runtime and cache folders cannot be written,
with no locale settings or a locale whose clock does not use colons, and on a
small screen: maximised, the clock running, a lesson launching, exit code 0."""

import collections
import os
import subprocess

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


def clock_ink(pixel):
    # Blue digits on the grey face.
    return pixel[2] - pixel[0] > 60


def read_clock(launcher):
    """The clock's separators as drawn, once it shows eight characters apart."""
    last = {}

    def read():
        # The window may still be taking its maximised size.
        x, y, _, height = launcher.client_rect()
        top = y + height - PANEL_HEIGHT
        shot = launcher.display.screenshot(x, top, CLOCK_WIDTH, PANEL_HEIGHT)
        ink = [[clock_ink(shot.pixel(x + c, top + r)) for c in range(CLOCK_WIDTH)]
               for r in range(PANEL_HEIGHT)]
        last.update(place=(x, top), ink=ink)
        runs = []
        for c in range(CLOCK_WIDTH):
            if any(row[c] for row in ink):
                if runs and runs[-1][1] == c - 1:
                    runs[-1][1] = c
                else:
                    runs.append([c, c])
        if len(runs) != 8:
            return None

        def rows(run):
            return [r for r in range(PANEL_HEIGHT) if any(ink[r][run[0]:run[1] + 1])]
        digit = rows(runs[0])
        separators = []
        for run in (runs[2], runs[5]):
            # A colon has a dot at mid-height; a full stop only sits on the baseline.
            high = rows(run)[0] - digit[0] < (digit[-1] - digit[0]) / 2
            separators.append(":" if high else ".")
        return separators
    try:
        return harness.wait_for(read, "the clock to show its time")
    except AssertionError as e:
        drawn = "\n".join("".join("#" if i else "." for i in row) for row in last["ink"])
        # What the screen shows there instead, and what the launcher is doing.
        x, top = last["place"]
        shot = launcher.display.screenshot(x, top, CLOCK_WIDTH, PANEL_HEIGHT)
        colours = collections.Counter(shot.pixel(x + c, top + r)
                                      for r in range(PANEL_HEIGHT) for c in range(CLOCK_WIDTH))
        raise AssertionError("%s; its ink at %r:\n%s\nwindow %r, commonest colours there %r\n%s" % (
            e, last["place"], drawn, launcher.display.geometry(launcher.window),
            colours.most_common(4), harness.describe_threads(launcher.pid)))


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
                       timeout=harness.START_TIMEOUT)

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
