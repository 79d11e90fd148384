"""A course as it comes from a Windows disc: upper-case names, Windows lesson
programs without execute bits. The buttons start them through Debian's Wine."""

import os
import shutil
import signal
import subprocess

import desktop_support
import harness
from harness import Course

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "windows_lesson.c")
COMPILER = "x86_64-w64-mingw32-gcc"
# As copied from the disc; the table names them Lessons/4/label.exe and LesKurs/bd_in_tabl.exe.
ON_DISC = {(2, 1): "LESKURS/BD_IN_TABL.EXE", (1, 4): "LESSONS/4/LABEL.EXE"}
# The first start creates the Wine prefix: some 15 s alone, much more on a loaded machine.
FIRST_START_TIMEOUT = 240.0
# The error box's caption: the application title.
BOX_TITLE = "videolectures"


class WineTest(harness.DisplayTest):

    def setUp(self):
        super().setUp()
        self.prefix = os.path.join(self.root, "wineprefix")
        self.addCleanup(self.end_wine)

    def end_wine(self):
        """Ends the Wine server of our prefix and every process that still uses it."""
        env = dict(self.display.env, WINEPREFIX=self.prefix)
        try:
            subprocess.run(["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        except subprocess.TimeoutExpired:
            pass
        mark = b"WINEPREFIX=" + os.fsencode(self.prefix) + b"\0"
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if mark in f.read() + b"\0":
                        harness.kill_quietly(int(pid), signal.SIGKILL)
            except OSError:
                pass

    def test_buttons_start_windows_lessons_through_wine(self):
        course = Course(self.root, folder=b"course", lessons=[])
        program = os.path.join(self.root, "lesson.exe")
        subprocess.run([COMPILER, "-O2", "-s", "-mwindows", "-o", program, SOURCE], check=True,
                       timeout=harness.WORK_TIMEOUT)
        for path in ON_DISC.values():
            target = os.path.join(course.dir, os.fsencode(path))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(program, target)
            os.chmod(target, 0o644)

        home = os.path.join(self.root, "home")
        os.makedirs(home)
        launcher = self.start(course=course, env={
            "HOME": home,
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            # No offers to download Mono or Gecko while the prefix is made.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        })
        # The launcher runs in the folder above the course; so do its lessons.
        started = os.path.join(os.path.dirname(course.dir), b"started.txt")

        def lines():
            try:
                with open(started, "rb") as f:
                    return f.read().decode("ascii", "replace").splitlines()
            except FileNotFoundError:
                return []

        expected = []
        for (page, number), path in ON_DISC.items():
            with self.subTest(page=page, button=number):
                if page == 1:
                    launcher.click_page_tab(1)
                launcher.click_button(page, number)
                expected.append(path)

                def marked():
                    # An error box instead: no use waiting for the mark.
                    if self.display.windows(pid=launcher.pid, name=BOX_TITLE):
                        raise AssertionError("the launcher shows an error box")
                    return len(lines()) >= len(expected) and lines()
                got = harness.wait_for(marked, "the Windows lesson %s to write its mark" % path,
                                       FIRST_START_TIMEOUT)
                module, command = got[-1].split("\t")
                # Wine names the Unix file on its drive Z:, in the case it has on disk.
                self.assertTrue(module.endswith("\\" + path.replace("/", "\\")), module)
                self.assertEqual(command, "")
        self.assertEqual(len(lines()), len(expected))


if __name__ == "__main__":
    desktop_support.require(COMPILER, "wine", "wineserver")
    harness.main()
