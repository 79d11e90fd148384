"""Wine brought up in the background for a course of Windows lessons: the
server of the test's Wine prefix comes up after the launcher's first frame and
not before it, nothing of Wine comes up for a course of native programs or
without Wine on PATH, and it ends after the launcher."""

import os
import shutil
import signal
import subprocess
import time

import desktop_support
import harness
from harness import Course

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "windows_lesson.c")
COMPILER = "x86_64-w64-mingw32-gcc"
LESSON = "LesKurs/bd_in_tabl.exe"
# Setting a prefix up takes some 25 s alone, minutes on a loaded machine.
PREFIX_TIMEOUT = 300.0
BOOT_TIMEOUT = 240.0
# How long nothing of Wine may start where nothing should: a start comes
# within milliseconds of the first frame, so this is ample.
QUIET_SECONDS = 5.0


class WineBootTest(harness.DisplayTest):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.prefix = os.path.join(cls.workdir, "wineprefix")
            cls.wine_env = dict(cls.display.env, WINEPREFIX=cls.prefix, WINEDEBUG="-all",
                                WINEDLLOVERRIDES="mscoree,mshtml=")
            # Set up without a display: Wine's window about it has no one to show to.
            quiet = {k: v for k, v in cls.wine_env.items() if k != "DISPLAY"}
            subprocess.run(["wine", "wineboot", "--init"], env=quiet, check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=PREFIX_TIMEOUT)
            cls.end_wine(cls.prefix)
            cls.program = os.path.join(cls.workdir, "lesson.exe")
            subprocess.run([COMPILER, "-O2", "-s", "-mwindows", "-o", cls.program, SOURCE],
                           check=True, timeout=harness.WORK_TIMEOUT)
        except BaseException:
            super().tearDownClass()
            raise

    @classmethod
    def end_wine(cls, prefix):
        """Ends the Wine server of a prefix and every process that still uses it."""
        env = dict(cls.display.env, WINEPREFIX=prefix)
        try:
            subprocess.run(["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        except subprocess.TimeoutExpired:
            pass
        for pid in cls.wine_processes(prefix):
            harness.kill_quietly(pid)

    @staticmethod
    def wine_processes(prefix, besides=()):
        return harness.processes_with_environment(b"WINEPREFIX=" + os.fsencode(prefix), besides)

    @staticmethod
    def is_server(pid):
        try:
            with open("/proc/%d/comm" % pid) as f:
                return f.read().startswith("wineserver")
        except OSError:
            return False

    def windows_course(self):
        course = Course(self.root, lessons=[])
        target = course.path(LESSON)
        os.makedirs(os.path.dirname(target))
        shutil.copyfile(self.program, target)
        return course

    def assert_no_wine(self, prefix, launcher, what):
        """Watches for QUIET_SECONDS that nothing of Wine runs for the prefix."""
        deadline = time.monotonic() + QUIET_SECONDS
        while time.monotonic() < deadline:
            started = self.wine_processes(prefix, besides=(launcher.pid,))
            self.assertEqual(started, [], what)
            time.sleep(harness.POLL)

    def test_server_after_the_first_frame_until_the_launcher_ends(self):
        self.addCleanup(self.end_wine, self.prefix)
        wm = self.display.wm.pid
        # A stopped window manager maps no window, so the launcher draws no frame.
        os.kill(wm, signal.SIGSTOP)
        self.addCleanup(harness.kill_quietly, wm, signal.SIGCONT)
        launcher = harness.Launcher(self, self.display, self.windows_course(), {
            "WINEPREFIX": self.prefix, "WINEDEBUG": "-all"})
        harness.wait_for(lambda: self.display.windows(pid=launcher.pid, visible=False),
                         "the launcher's window", harness.START_TIMEOUT)
        self.assert_no_wine(self.prefix, launcher, "Wine started before the first frame")

        os.kill(wm, signal.SIGCONT)
        launcher.wait_main_window()
        harness.wait_for(lambda: any(map(self.is_server,
                                         self.wine_processes(self.prefix, (launcher.pid,)))),
                         "Wine's server for the course", BOOT_TIMEOUT)

        self.display.close_request(launcher.window)
        self.assertEqual(launcher.wait_exit(), 0)
        try:
            harness.wait_for(lambda: not self.wine_processes(self.prefix),
                             "Wine's processes to end after the launcher", BOOT_TIMEOUT)
        except AssertionError as e:
            raise AssertionError("%s; still running:\n%s" % (e, "\n".join(
                map(harness.describe_process, self.wine_processes(self.prefix))))) from None

    def test_no_wine_where_it_is_not_wanted(self):
        missing = os.path.join(self.root, "no-prefix")
        cases = {
            "course of native programs": (Course(self.root), missing, None),
            "machine without Wine": (self.windows_course(), missing, "/nonexistent"),
        }
        for name, (course, prefix, path) in cases.items():
            with self.subTest(name):
                self.addCleanup(self.end_wine, prefix)
                launcher = self.start(course=course, env={
                    "WINEPREFIX": prefix, "WINEDEBUG": "-all", "PATH": path or os.environ["PATH"]})
                self.assert_no_wine(prefix, launcher, "Wine started for a " + name)
                self.assertFalse(os.path.exists(missing))
                launcher.cleanup()


if __name__ == "__main__":
    desktop_support.require(COMPILER, "wine", "wineserver")
    harness.main()
