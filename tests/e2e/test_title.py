"""The main window's title types the course title out and erases it again."""

import os
import select
import subprocess
import time

import harness
from harness import TITLE

STORED_CAPTION = TITLE[:35]
# A full turn is some 140 ticks of 50 ms; under load the animation only slows
# down, so the wait for it is long. The speed itself is the unit test's: seen
# from here, through the X server and xprop, a loaded machine bunches changes.
LIMIT_S = 120.0
# The title changes every tick; a stall this long is no delay but a stop.
STALL_S = harness.TIMEOUT


class TitleTest(harness.DisplayTest):

    def watch_title(self, launcher):
        """Yields (time, title) for every change of the title that the X server reports."""
        spy = subprocess.Popen(
            ["stdbuf", "-oL", "xprop", "-spy", "-id", str(launcher.window), "-notype",
             "-f", "_NET_WM_NAME", "8x", "_NET_WM_NAME"],
            env=self.display.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        self.addCleanup(spy.stdout.close)
        self.addCleanup(spy.wait)
        self.addCleanup(spy.kill)
        pending = b""
        while True:
            ready, _, _ = select.select([spy.stdout], [], [], STALL_S)
            chunk = os.read(spy.stdout.fileno(), 65536) if ready else b""
            if not chunk:
                self.fail("the title did not change for %g s" % STALL_S)
            now = time.monotonic()
            *lines, pending = (pending + chunk).split(b"\n")
            for line in lines:
                value = harness._parse_hex_property(line.decode(), "_NET_WM_NAME")
                yield now, (value or b"").decode("utf-8")

    def test_title_types_out_and_erases(self):
        """Every title a prefix of the course title, which is typed out to the
        full title and erased to nothing, a character at a time. The spy reads
        the title when it hears of a change, so on a loaded machine it misses
        some steps: the full and the empty title are awaited over several turns."""
        launcher = self.start()
        seen = set()
        steps = set()
        previous = None
        started = time.monotonic()
        for when, title in self.watch_title(launcher):
            self.assertTrue(TITLE.startswith(title), "not a prefix of the title: %r" % title)
            # Before the first tick the window shows its stored caption.
            if previous is not None and previous != STORED_CAPTION:
                steps.add(len(title) - len(previous))
                seen.add(title)
            previous = title
            if {TITLE, ""} <= seen and {1, -1} <= steps:
                break
            self.assertLess(when - started, LIMIT_S,
                            "in %g s: the full title %s, the empty one %s, steps %r"
                            % (LIMIT_S, TITLE in seen, "" in seen, sorted(steps)))


if __name__ == "__main__":
    harness.main()
