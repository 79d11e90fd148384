"""A whole run under valgrind's memcheck: start-up, the About window with its
photograph, a launch, the timers, and the end by SIGTERM, with no memory error
and no definite leak outside the suppressed libraries."""

import os
import re
import shutil
import signal
import sys
import time
import unittest

import harness

SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "..", "sanitizers", "valgrind.supp")
ERROR_EXIT_CODE = 99
# Each step under memcheck is many times slower; Qt's start-up may take tens of
# seconds on a loaded two-core machine.
SLOW = 240.0


def instrumented_by_sanitizer(program):
    # gcc links the sanitizer's runtime as a library, clang into the program;
    # either way the program names the runtime's entry.
    with open(program, "rb") as f:
        image = f.read()
    return b"__asan_init" in image or b"__tsan_init" in image


class ValgrindTest(harness.DisplayTest):

    @classmethod
    def setUpClass(cls):
        if instrumented_by_sanitizer(harness.options().program):
            raise unittest.SkipTest("valgrind cannot run a program built with a sanitizer")
        if shutil.which("valgrind") is None:
            raise RuntimeError("valgrind is not installed")
        super().setUpClass()

    def test_run_under_memcheck(self):
        log = os.path.join(self.root, "valgrind.log")
        prefix = ["valgrind", "--error-exitcode=%d" % ERROR_EXIT_CODE,
                  "--leak-check=full", "--show-leak-kinds=definite",
                  "--errors-for-leak-kinds=definite", "--suppressions=" + SUPPRESSIONS,
                  "--gen-suppressions=all", "--num-callers=40", "--child-silent-after-fork=yes",
                  "--log-file=" + log]

        def report():
            try:
                with open(log, errors="replace") as f:
                    return f.read()
            except FileNotFoundError:
                return "(no report)"

        try:
            started = time.monotonic()
            launcher = self.start(prefix=prefix, timeout=SLOW)
            shown = time.monotonic()
            about = launcher.open_about()
            self.display.key("Return")
            harness.wait_for(lambda: not self.display.is_mapped(about),
                             "the About window to hide", SLOW)
            self.display.wait_active(launcher.window)

            # No failed launch: memcheck runs the child of posix_spawn as a fork,
            # so the exec's error never reaches the launcher and no box shows.
            launcher.click_button(2, 3)
            launcher.wait_records(1, timeout=SLOW)

            # Let the caption and the clock tick for a while.
            titles = set()

            def caption_steps():
                titles.add(self.display.text_property(launcher.window, "_NET_WM_NAME"))
                return len(titles) >= 20
            harness.wait_for(caption_steps, "twenty steps of the caption", SLOW)

            os.kill(launcher.pid, signal.SIGTERM)
            ending = time.monotonic()
            code = launcher.wait_exit(SLOW)
            ended = time.monotonic()
        except AssertionError as e:
            raise AssertionError("%s\nvalgrind's report:\n%s" % (e, report()[-20000:]))

        text = report()
        summary = re.search(r"ERROR SUMMARY: .*", text)
        leaks = re.search(r"definitely lost: .*", text)
        print("\nstart-up %.1f s, run %.1f s, exit %.1f s\n%s\n%s"
              % (shown - started, ending - shown, ended - ending,
                 summary.group(0) if summary else "no error summary",
                 leaks.group(0) if leaks else "no leak summary"), file=sys.stderr)
        self.assertEqual(code, 0, text[-20000:])
        self.assertIsNotNone(summary, text[-20000:])
        self.assertRegex(summary.group(0), r"^ERROR SUMMARY: 0 errors", text[-20000:])


if __name__ == "__main__":
    harness.main()
