"""The main window's title types the course title out and erases it again."""

import os
import select
import subprocess
import time

import harness
from harness import TITLE

STORED_CAPTION = TITLE[:35]
TICK_S = 0.050
# Qt's coarse timers may fire up to 5 % early.
FASTEST_TICK_S = TICK_S * 0.95
# Under load the animation only slows down, so the wait for a full turn is long.
LIMIT_S = 30.0
# The title changes every tick and shows one text for at most two ticks.
STALL_S = 5.0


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
        launcher = self.start()
        samples = []
        grew = False
        top = bottom = None
        for when, title in self.watch_title(launcher):
            self.assertTrue(TITLE.startswith(title), "not a prefix of the title: %r" % title)
            if samples and title == samples[-1][1]:
                continue
            step = len(title) - len(samples[-1][1]) if samples else 0
            # Before the first tick the window shows its stored caption.
            if step and not (len(samples) == 1 and samples[0][1] == STORED_CAPTION):
                before, previous = samples[-1]
                # Each tick adds or removes one character; the X server may
                # report several ticks at once when the spy falls behind.
                ticks = 1 + int((when - before) / FASTEST_TICK_S)
                self.assertLessEqual(abs(step), ticks + 1,
                                     "%r -> %r in %.3f s" % (previous, title, when - before))
                if step > 0 and top is not None:
                    bottom = previous
                if step < 0 and grew and top is None:
                    top = previous
                grew = grew or step > 0
            samples.append((when, title))
            if bottom is not None:
                break
            self.assertLess(when - samples[0][0], LIMIT_S, "no full turn of the title")

        self.assertEqual(top, TITLE, "typed out in full before erasing")
        self.assertEqual(bottom, "", "erased to nothing before typing again")
        # Never faster than one character per tick.
        path = sum(abs(len(b) - len(a)) for (_, a), (_, b) in zip(samples[1:], samples[2:]))
        elapsed = samples[-1][0] - samples[1][0]
        self.assertLessEqual(path, elapsed / FASTEST_TICK_S + 2)


if __name__ == "__main__":
    harness.main()
