"""The launcher under a headless Wayland compositor: it starts, a lesson starts
from it, and SIGTERM ends it with exit code 0. A lesson that is an X11 client
of XWayland, as Windows lessons are, has its start announced there, and the
start ends with its window.

Headless weston takes no input from outside, so the lesson is started the way
a screen reader does it, through the accessible actions over AT-SPI.
"""

import os
import re
import signal
import time

import harness
from harness import PAGE1, Course
import desktop_support
import test_lesson_start as lesson_start

LAUNCHER_ENV = {
    "QT_QPA_PLATFORM": "wayland",
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
    "NO_AT_BRIDGE": "0",
    # The client's half of the protocol goes to the launcher's log: what it asked
    # of the compositor and what the compositor decided.
    "WAYLAND_DEBUG": "client",
}
# Between an interface's name and an object's id in that log: "@" up to
# libwayland 1.22 (Debian 12), "#" from 1.23 (Debian 13).
AT = "[@#]"


def drawn_by_compositor(log):
    """Whether the compositor has answered a frame callback of the first toplevel's surface."""
    toplevel = re.search(r"get_xdg_surface\(new id xdg_surface%s\d+, wl_surface%s(\d+)\)" % (AT, AT), log)
    if not toplevel:
        return False
    asked = re.compile(r"-> wl_surface%s%s\.frame\(new id wl_callback%s(\d+)\)" % (AT, toplevel.group(1), AT))
    answered = re.compile(r"\] wl_callback%s(\d+)\.done\(" % AT)
    pending = set()
    for line in log[toplevel.end():].splitlines():
        request = asked.search(line)
        if request:
            pending.add(request.group(1))
            continue
        done = answered.search(line)
        if done and done.group(1) in pending:
            return True
    return False


class WaylandTest(harness.KeptFolderTest):

    @classmethod
    def setUpClass(cls):
        cls.make_workdir("vl-wayland-")
        cls.weston = desktop_support.Weston(cls.workdir, xwayland=True)
        try:
            cls.weston.start()
        except BaseException:
            cls.weston.stop()
            raise
        cls.atspi = desktop_support.Atspi(cls.weston.env)
        cls.at = cls.atspi.pyatspi

    @classmethod
    def tearDownClass(cls):
        cls.weston.stop()
        cls.drop_workdir()

    def record_failure(self):
        print("\ncompositor log:\n" + self.weston.log())

    def protocol(self, launcher):
        with open(os.path.join(launcher.course.dir, b"launcher.log"), "rb") as f:
            return f.read().decode(errors="replace")

    def test_starts_launches_a_lesson_and_ends_on_sigterm(self):
        course = Course(self.root)
        # In a sanitizer build, no leak check at exit: Qt's Wayland plugin loads
        # Mesa's software GL driver and unloads it before the check, which then
        # finds the driver's leftovers under no module name that a suppression
        # could give. Our own code's leaks are checked by the X11 runs.
        asan = ":".join(o for o in (os.environ.get("ASAN_OPTIONS"), "detect_leaks=0") if o)
        launcher = harness.Launcher(self, self.weston, course, dict(LAUNCHER_ENV, ASAN_OPTIONS=asan))
        app = self.atspi.application(launcher.pid)
        self.assertEqual(app.name, "videolectures")

        # Headless weston has no seat, so no window is ever active; that the
        # window is on screen shows in the compositor answering its frame callbacks.
        harness.wait_for(lambda: drawn_by_compositor(self.protocol(launcher)),
                         "the compositor to draw the main window", harness.START_TIMEOUT)
        log = self.protocol(launcher)
        self.assertRegex(log, r'xdg_toplevel%s\d+\.set_app_id\("videolectures"\)' % AT)
        self.assertRegex(log, r"xdg_toplevel%s\d+\.set_maximized\(\)" % AT)
        sizes = [(int(w), int(h)) for w, h in re.findall(r"xdg_toplevel%s\d+\.configure\((\d+), (\d+)," % AT, log)]
        self.assertTrue(any(w > 0 and h > 0 for w, h in sizes), "the compositor chose no size: %r" % sizes)

        tab = self.atspi.find(app, self.at.ROLE_PAGE_TAB, "Уроки к лаб. работам")
        self.atspi.do(tab, "Press")
        lesson = self.atspi.find(tab, self.at.ROLE_PUSH_BUTTON, "Урок 4", showing=True)
        self.atspi.do(lesson, "Press")
        records = launcher.wait_records(1)
        self.assertEqual(len(records), 1)
        record = records[0]
        self.assertEqual(record.argv0, course.path(PAGE1[4]))
        self.assertEqual(int(record["ppid"]), launcher.pid)

        os.kill(launcher.pid, signal.SIGTERM)
        self.assertEqual(launcher.wait_exit(), 0)

    def test_x11_lesson_announced_and_watched_on_xwayland(self):
        course = Course(self.root)
        lesson_log = os.path.join(self.root, "window-lesson.log")
        program = course.path(PAGE1[4])
        os.remove(program)
        os.symlink(lesson_start.helper("vl_window_lesson"), program)
        asan = ":".join(o for o in (os.environ.get("ASAN_OPTIONS"), "detect_leaks=0") if o)
        launcher = harness.Launcher(self, self.weston, course, dict(
            LAUNCHER_ENV, ASAN_OPTIONS=asan, VL_WINDOW_LESSON_LOG=lesson_log))
        self.addCleanup(lesson_start.end_lessons, lesson_log)
        messages = lesson_start.StartupMessages(self, self.weston)
        app = self.atspi.application(launcher.pid)
        harness.wait_for(lambda: drawn_by_compositor(self.protocol(launcher)),
                         "the compositor to draw the main window", harness.START_TIMEOUT)

        tab = self.atspi.find(app, self.at.ROLE_PAGE_TAB, "Уроки к лаб. работам")
        self.atspi.do(tab, "Press")
        button = self.atspi.find(tab, self.at.ROLE_PUSH_BUTTON, "Урок 4", showing=True)
        clicked = time.monotonic()
        self.atspi.do(button, "Press")
        lesson = lesson_start.lessons_started(lesson_log, 1)[0]
        self.assertTrue(lesson["id"], "no DESKTOP_STARTUP_ID in the lesson's environment")
        messages.wait("new", lesson["id"], "the press")
        # The lesson maps its window on XWayland and says nothing of its start:
        # the launcher ends it, on that window.
        open("%s.%s.go" % (lesson_log, lesson["pid"]), "w").close()
        messages.wait("remove", lesson["id"], "the lesson's window")
        self.assertLess(time.monotonic() - clicked, lesson_start.TIME_BOUND,
                        "the start ended after the time bound: its window went unseen")


if __name__ == "__main__":
    desktop_support.require("weston", "dbus-daemon", "/usr/libexec/at-spi-bus-launcher")
    harness.main()
