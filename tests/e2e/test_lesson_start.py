"""A lesson's start as the user sees it under X11: the busy pointer from the
click until the lesson's first window, the freedesktop startup notification
around it, and the startup ID in the lesson's environment."""

import os
import shutil
import subprocess
import threading
import time

import harness
from harness import Course

# The launcher's time bound on a start that shows no window.
TIME_BOUND = 15.0
TIME_BOUND_TIMEOUT = TIME_BOUND + harness.TIMEOUT


def helper(name):
    return os.path.join(harness.options().build_dir, "tests", name)


class StartupMessages:
    """Every startup-notification message sent to the root window, as it comes."""

    def __init__(self, test, display):
        self.lines = []
        self.proc = subprocess.Popen([helper("vl_x11_probe"), "messages"], env=display.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        test.addCleanup(self.stop)
        self.ready = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()
        if not self.ready.wait(harness.TIMEOUT):
            raise AssertionError("the message probe did not start")

    def _read(self):
        for line in self.proc.stdout:
            text = line.decode(errors="replace").rstrip("\n")
            if text == "listening":
                self.ready.set()
            else:
                self.lines.append(text)

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()

    def ids(self, kind):
        """The IDs of the messages of a kind so far, quoted or not."""
        found = []
        for message in list(self.lines):
            if message.startswith(kind + ": ID="):
                value = message[len(kind) + 5:]
                found.append(value[1:].split('"')[0] if value.startswith('"') else value.split(" ")[0])
        return found

    def wait(self, kind, startup_id, what, timeout=harness.TIMEOUT):
        harness.wait_for(lambda: startup_id in self.ids(kind),
                         "the startup notification's %s for %s" % (kind, what), timeout)


def lessons_started(log, count):
    """The first count lines of a window lesson's log, once there are as many."""
    def lines():
        try:
            with open(log) as f:
                found = [dict(field.split("=", 1) for field in line.rstrip("\n").split("\t"))
                         for line in f if line.endswith("\n")]
        except FileNotFoundError:
            return None
        return found if len(found) >= count else None
    return harness.wait_for(lines, "%d lesson start(s)" % count)


def end_lessons(log):
    """Kills the window lessons of a log, which stay until killed, each a session of its own."""
    try:
        with open(log) as f:
            pids = [int(line.split("\t")[0].split("=")[1]) for line in f if line.startswith("pid=")]
    except FileNotFoundError:
        pids = []
    for pid in pids:
        harness.kill_quietly(-pid)
        harness.kill_quietly(pid)


class LessonStartTest(harness.DisplayTest):

    def start_course(self, lesson_program, env=None):
        course = Course(self.root, lessons=[])
        program = course.path("LesKurs/bd_in_tabl.exe")
        os.makedirs(os.path.dirname(program))
        shutil.copy2(lesson_program, program)
        self.lesson_log = os.path.join(self.root, "window-lesson.log")
        launcher = self.start(course=course, env=dict({"VL_WINDOW_LESSON_LOG": self.lesson_log}, **(env or {})))
        # Window lessons stay until killed; each is a session of its own.
        self.addCleanup(self.end_lessons)
        self.messages = StartupMessages(self, self.display)
        # The pointer rests on the button before the click: its cursor then is the plain one.
        self.display.run(["xdotool", "mousemove"] + [str(v) for v in launcher.button_center(2, 1)])
        self.plain = harness.wait_for(self.stable_cursor, "the pointer to settle")
        return launcher

    def cursor(self):
        out = self.display.run([helper("vl_x11_probe"), "cursor"]).decode()
        return dict(field.split("=", 1) for field in out.split())["image"]

    def stable_cursor(self):
        first = self.cursor()
        return first if self.cursor() == first else None

    def wait_cursor(self, busy, what):
        harness.wait_for(lambda: (self.cursor() != self.plain) == busy,
                         ("the busy pointer" if busy else "the plain pointer") + " " + what)

    def end_lessons(self):
        end_lessons(self.lesson_log)

    def lessons_started(self, count):
        return lessons_started(self.lesson_log, count)

    def show_window(self, lesson):
        open("%s.%s.go" % (self.lesson_log, lesson["pid"]), "w").close()

    def assertBeforeTimeBound(self, clicked, ended):
        """What ended the start was its window, not the time bound, which
        counts from the spawn, after the click."""
        self.assertLess(ended - clicked, TIME_BOUND,
                        "the start ended after the time bound: its window went unseen")

    def test_busy_until_the_first_window(self):
        launcher = self.start_course(helper("vl_window_lesson"))
        clicked = time.monotonic()
        launcher.click_button(2, 1)
        lesson = self.lessons_started(1)[0]
        startup_id = lesson["id"]
        self.assertTrue(startup_id, "no DESKTOP_STARTUP_ID in the lesson's environment")
        self.messages.wait("new", startup_id, "the click")
        self.wait_cursor(True, "while the lesson starts")
        self.display.save_screenshot(os.path.join(self.root, "starting.png"))

        self.show_window(lesson)
        # The lesson does not end the notification itself: the launcher does, on its window.
        self.messages.wait("remove", startup_id, "the lesson's window")
        self.assertBeforeTimeBound(clicked, time.monotonic())
        self.wait_cursor(False, "once the lesson's window is up")

    def test_time_bound_ends_a_start_without_window(self):
        launcher = self.start_course(helper("vl_window_lesson"))
        launcher.click_button(2, 1)
        lesson = self.lessons_started(1)[0]
        self.messages.wait("new", lesson["id"], "the click")
        self.wait_cursor(True, "while the lesson starts")
        self.messages.wait("remove", lesson["id"], "the time bound", TIME_BOUND_TIMEOUT)
        self.wait_cursor(False, "after the time bound")
        # The lesson runs on: only the showing of its start ended.
        os.kill(int(lesson["pid"]), 0)

    def test_lesson_that_ends_at_once(self):
        launcher = self.start_course(harness.options().recorder)
        clicked = time.monotonic()
        launcher.click_button(2, 1)
        record = launcher.wait_records(1)[0]
        startup_id = harness.wait_for(lambda: self.messages.ids("new"), "the new message")[0]
        self.messages.wait("remove", startup_id, "the lesson's end")
        self.assertBeforeTimeBound(clicked, time.monotonic())
        self.wait_cursor(False, "after the lesson ended")
        self.assertFalse(os.path.exists("/proc/%d" % record.pid))

    def test_each_start_on_its_own(self):
        launcher = self.start_course(helper("vl_window_lesson"), env={"VL_WINDOW_LESSON_REMOVE": "1"})
        clicked = time.monotonic()
        launcher.click_button(2, 1)
        first = self.lessons_started(1)[0]
        self.wait_cursor(True, "while the first copy starts")
        # A click during a start starts the lesson again.
        launcher.click_button(2, 1)
        second = self.lessons_started(2)[1]
        self.assertNotEqual(first["id"], second["id"])
        self.assertNotEqual(first["pid"], second["pid"])
        for lesson in (first, second):
            self.messages.wait("new", lesson["id"], "its click")

        self.show_window(first)
        self.messages.wait("remove", first["id"], "the first window")
        # The second start still shows.
        self.assertNotEqual(self.cursor(), self.plain, "the pointer went plain with a start still pending")
        self.show_window(second)
        self.messages.wait("remove", second["id"], "the second window")
        self.assertBeforeTimeBound(clicked, time.monotonic())
        self.wait_cursor(False, "once both windows are up")


if __name__ == "__main__":
    harness.main()
