"""A course as it comes from a Windows disc: upper-case names, Windows lesson
programs without execute bits. The buttons start them through Debian's Wine,
on an account that has never run Wine: the launcher makes Wine's settings
folder unseen after its first frame."""

import os
import shutil
import signal
import subprocess

import desktop_support
import harness
from harness import Course

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "windows_lesson.c")
COMPILER = "x86_64-w64-mingw32-gcc"
COMPILER_32 = "i686-w64-mingw32-gcc"
# As copied from the disc; the table names them Lessons/4/label.exe and LesKurs/bd_in_tabl.exe.
ON_DISC = {(2, 1): "LESKURS/BD_IN_TABL.EXE", (1, 4): "LESSONS/4/LABEL.EXE"}
# The first start waits for Wine's settings folder, made at the lowest
# priority: some 25 s alone, minutes on a loaded machine.
FIRST_START_TIMEOUT = 900.0
# The error box's caption: the application title.
BOX_TITLE = "videolectures"


class WineTest(harness.DisplayTest):

    def setUp(self):
        super().setUp()
        # One new account for the test file, whose Wine folder is ~/.wine:
        # each new folder costs Wine many seconds.
        self.home = os.path.join(self.workdir, "account")
        os.makedirs(self.home, exist_ok=True)
        self.prefix = os.path.join(self.home, ".wine")
        self.addCleanup(self.end_wine)

    def end_wine(self):
        """Ends the Wine server of our prefix and every process that still uses it."""
        env = dict(self.display.env, WINEPREFIX=self.prefix)
        try:
            subprocess.run(["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        except subprocess.TimeoutExpired:
            pass
        for pid in harness.processes_with_environment(b"HOME=" + os.fsencode(self.home)):
            harness.kill_quietly(pid, signal.SIGKILL)

    def build_lesson(self, compiler, name):
        program = os.path.join(self.root, name)
        subprocess.run([compiler, "-O2", "-s", "-mwindows", "-o", program, SOURCE], check=True,
                       timeout=harness.WORK_TIMEOUT)
        return program

    def start_wine_course(self, course, env=None):
        return self.start(course=course, env=dict({
            "HOME": self.home,
            "WINEPREFIX": None,
            "WINEDEBUG": "-all",
            # No offers to download Mono or Gecko while the prefix is made.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        }, **(env or {})))

    def test_russian_lesson_in_a_cyrillic_folder_under_an_english_desktop(self):
        folder = "Курс лекций"
        course = Course(self.root, folder=folder.encode(), lessons=[])
        lesson = os.path.join(course.dir, b"LesKurs", b"bd_in_tabl.exe")
        os.makedirs(os.path.dirname(lesson))
        shutil.copyfile(self.build_lesson(COMPILER, "lesson64.exe"), lesson)
        open(os.path.join(course.dir, b"LesKurs", b"data.txt"), "w").close()
        # The course carries the Russian character type, as an installed one does.
        shutil.copytree(os.fsencode(os.path.join(harness.options().build_dir, ".videolectures", "locale")),
                        os.path.join(course.dir, b".videolectures", b"locale"))
        launcher = self.start_wine_course(course, env={"LANG": "C.UTF-8", "LC_ALL": None, "LC_CTYPE": None})
        started = os.path.join(os.path.dirname(course.dir), b"started.txt")

        launcher.click_button(2, 1)

        module, _, code_page, beside = wait_for_windows_mark(self.display, launcher, started)
        self.assertEqual(code_page, "1251")
        self.assertTrue(module.endswith("\\%s\\LesKurs\\bd_in_tabl.exe" % folder), module)
        self.assertEqual(beside, "1", "the lesson could not open the file beside it")

    def test_32_bit_lesson_without_wine32_says_what_to_install(self):
        if wine_has_32_bit_part():
            self.skipTest("this Wine has its 32-bit part")
        course = Course(self.root, folder=b"course", lessons=[])
        lesson = os.path.join(course.dir, b"LesKurs", b"bd_in_tabl.exe")
        os.makedirs(os.path.dirname(lesson))
        shutil.copyfile(self.build_lesson(COMPILER_32, "lesson32.exe"), lesson)
        unused = os.path.join(self.root, "unused-prefix")
        launcher = self.start_wine_course(course, env={"WINEPREFIX": unused})
        launcher.click_button(2, 1)
        box = self.display.find_window("the error box", pid=launcher.pid, name=BOX_TITLE)
        self.display.save_screenshot(os.path.join(self.root, "wine32-box.png"))
        # Said at once: Wine did not even make its settings folder.
        self.assertFalse(os.path.exists(unused))
        self.display.key("Return")
        harness.wait_for(lambda: box not in self.display.windows(pid=launcher.pid), "the error box to go")

    def test_buttons_start_windows_lessons_through_wine(self):
        """The first click while the settings folder is still being made, the
        second once it is ready: each brings its lesson's window, the pointer
        busy until then, and no window of Wine's own comes up meanwhile."""
        course = Course(self.root, folder=b"course", lessons=[])
        program = self.build_lesson(COMPILER, "lesson.exe")
        for path in ON_DISC.values():
            target = os.path.join(course.dir, os.fsencode(path))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(program, target)
            os.chmod(target, 0o644)
            # The lesson shows a window and stays.
            open(os.path.join(os.path.dirname(target), b"window.txt"), "w").close()
        launcher = self.start_wine_course(course)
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
                    harness.wait_for(self.folder_ready, "Wine's settings folder", FIRST_START_TIMEOUT)
                else:
                    self.assertFalse(self.folder_ready(), "the folder was ready before the first click")
                self.click_until_lesson_window(launcher, page, number)
                expected.append(path)
                got = harness.wait_for(lambda: len(lines()) >= len(expected) and lines(),
                                       "the Windows lesson %s to write its mark" % path)
                module, command = got[-1].split("\t")[:2]
                # Wine names the Unix file on its drive Z:, in the case it has on disk.
                self.assertTrue(module.endswith("\\" + path.replace("/", "\\")), module)
                self.assertEqual(command, "")
        self.assertEqual(len(lines()), len(expected))

    def folder_ready(self):
        return (os.path.exists(os.path.join(self.prefix, ".update-timestamp"))
                and not os.path.exists(os.path.join(self.prefix, ".videolectures-making")))

    def cursor(self):
        probe = os.path.join(harness.options().build_dir, "tests", "vl_x11_probe")
        out = self.display.run([probe, "cursor"]).decode()
        return dict(field.split("=", 1) for field in out.split())["image"]

    def click_until_lesson_window(self, launcher, page, number):
        """Clicks a lesson's button and watches every window that comes up until
        the lesson's own, and the pointer: busy until that window."""
        self.display.run(["xdotool", "mousemove"] + [str(v) for v in launcher.button_center(page, number)])
        plain = harness.wait_for(lambda: self.cursor() == self.cursor() and self.cursor(),
                                 "the pointer to settle")
        known = set(self.display.managed_windows())
        launcher.click_button(page, number)

        def lesson_window():
            for window in self.display.managed_windows():
                if window in known:
                    continue
                name = self.display.text_property(window, "_NET_WM_NAME")
                if name == "lesson":
                    return window
                if name == BOX_TITLE and window in self.display.windows(pid=launcher.pid):
                    raise AssertionError("the launcher shows an error box")
                if name is not None:
                    self.display.save_screenshot(os.path.join(self.root, "wine-window.png"))
                    raise AssertionError("a window of Wine's own came up: %r" % name)
            if self.cursor() == plain and not self.lesson_shown(known):
                raise AssertionError("the pointer went plain before the lesson's window")
            return None
        harness.wait_for(lesson_window, "the lesson's window", FIRST_START_TIMEOUT)
        harness.wait_for(lambda: self.cursor() == plain, "the plain pointer once the lesson's window is up")

    def lesson_shown(self, known):
        return any(self.display.text_property(w, "_NET_WM_NAME") == "lesson"
                   for w in self.display.managed_windows() if w not in known)



def wait_for_windows_mark(display, launcher, started):
    """The fields of the last line that the Windows test lesson wrote to started
    (its module, command line, code page and what lies beside it), failing at
    once when the launcher shows an error box instead."""
    def marked():
        if display.windows(pid=launcher.pid, name=BOX_TITLE):
            raise AssertionError("the launcher shows an error box")
        try:
            with open(started, "rb") as f:
                return f.read().decode("cp1251").splitlines()
        except FileNotFoundError:
            return None
    return harness.wait_for(marked, "the Windows lesson to write its mark", FIRST_START_TIMEOUT)[-1].split("\t")

def wine_has_32_bit_part():
    """Whether Debian's Wine here has its 32-bit loader, package wine32."""
    return os.access("/usr/lib/wine/wine", os.X_OK)


if __name__ == "__main__":
    desktop_support.require(COMPILER, COMPILER_32, "wine", "wineserver")
    harness.main()
