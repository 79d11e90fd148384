"""SIGTERM, SIGHUP and SIGINT end the launcher through its exit sequence in every state."""

import os
import signal
import sys
import threading
import time

import harness
from harness import LESSONS, PAGE2, Course

SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)
# Only a bound against a stuck exit on a loaded machine; the times are printed,
# and an exit normally takes a small fraction of a second.
EXIT_BOUND = 5.0


def caught_signals(pid):
    """The signals that the process has handlers for."""
    try:
        with open("/proc/%d/status" % pid) as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
    except (FileNotFoundError, ProcessLookupError):
        return set()
    mask = int(fields["SigCgt"], 16)
    return {n for n in range(1, 65) if mask & (1 << (n - 1))}


def starting(test):
    # As soon as the handlers are in place: the loop may not have run yet.
    launcher = harness.Launcher(test, test.display, Course(test.root))
    harness.wait_for(lambda: set(SIGNALS) <= caught_signals(launcher.pid),
                     "the launcher to handle the signals")
    return launcher


def idle(test):
    return test.start()


def menu_open(test):
    launcher = test.start()
    test.display.key("F10", "Return")
    harness.wait_for(lambda: len(test.display.windows(pid=launcher.pid)) > 1,
                     "the file menu to open")
    return launcher


def error_box(test):
    # The box runs a loop of its own inside the button's click.
    course = Course(test.root, lessons=[l for l in LESSONS if l != PAGE2[2]])
    launcher = test.start(course=course)
    launcher.click_button(2, 2)
    box = test.display.find_window("the error box", pid=launcher.pid, name="videolectures")
    test.display.wait_active(box)
    return launcher


def about_window(test):
    launcher = test.start()
    launcher.open_about()
    return launcher


STATES = [
    ("starting", starting),
    ("idle", idle),
    ("menu open", menu_open),
    ("error box", error_box),
    ("About window", about_window),
]


def end_by(display, launcher, sig):
    """Sends the signal and waits for the end, watching for windows that appear
    or show again meanwhile. Returns the exit code, the seconds until the end and
    those windows."""
    shown = set(display.windows(pid=launcher.pid))
    ended = threading.Event()
    end_time = []

    def wait():
        launcher.proc.wait()
        end_time.append(time.monotonic())
        ended.set()
    threading.Thread(target=wait, daemon=True).start()

    sent = time.monotonic()
    os.kill(launcher.pid, sig)
    appeared = set()
    while not ended.wait(harness.POLL):
        if time.monotonic() - sent > harness.TIMEOUT:
            raise AssertionError("the launcher did not end within %g s of %s:\n%s"
                                 % (harness.TIMEOUT, sig.name, launcher.output()))
        now = set(display.windows(pid=launcher.pid))
        appeared |= now - shown
        shown = now
    return launcher.proc.returncode, end_time[0] - sent, appeared


class SignalTest(harness.DisplayTest):

    def test_each_signal_in_each_state_ends_with_code_0(self):
        times = []
        try:
            for state, prepare in STATES:
                for sig in SIGNALS:
                    with self.subTest(state=state, signal=sig.name):
                        launcher = prepare(self)
                        code, seconds, appeared = end_by(self.display, launcher, sig)
                        times.append((state, sig.name, code, seconds))
                        self.assertEqual(code, 0, launcher.output())
                        self.assertLess(seconds, EXIT_BOUND)
                        if state != "starting":
                            self.assertEqual(appeared, set(), "windows shown after the signal")
                        launcher.cleanup()
        finally:
            print("\nstate         signal   code  seconds to exit", file=sys.stderr)
            for row in times:
                print("%-13s %-8s %4d  %.3f" % row, file=sys.stderr)


if __name__ == "__main__":
    harness.main()
