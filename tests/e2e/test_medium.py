"""A bundled course handed out on a disc or a stick: its folder read-only,
its files without execute bits (0444, folders 0555). autorun.sh starts the
launcher through the dynamic loader; the launcher names itself after its own
file and takes its lessons, plugins and fonts from beside it; a native lesson
without execute bit gets the system's box, a Windows lesson starts through
Wine; nothing is written into the folder. From a noexec mount the script says
in one line what to do."""

import os
import subprocess
import sys
import types

import desktop_support
import harness
import test_bundle
import test_wine
from harness import PAGE1, PAGE2

HERE = os.path.dirname(os.path.abspath(__file__))
MEDIUM = os.path.join(HERE, "read_only_medium.py")
WINDOWS_LESSON = PAGE2[1]
NATIVE_LESSON = PAGE1[1]


def snapshot(folder):
    """Every entry below folder with its mode, size and modification time."""
    entries = {}
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            st = os.lstat(os.path.join(parent, name))
            entries[os.path.relpath(os.path.join(parent, name), folder)] = (st.st_mode, st.st_size,
                                                                           st.st_mtime_ns)
    return entries


class MediumTest(harness.DisplayTest):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.course, _ = test_bundle.lay_out(os.path.join(cls.workdir, "medium"))
            lesson = cls.course.path(WINDOWS_LESSON)
            os.remove(lesson)
            subprocess.run([test_wine.COMPILER, "-O2", "-s", "-mwindows", "-o", lesson, test_wine.SOURCE],
                           check=True, timeout=harness.WORK_TIMEOUT)
            for parent, folders, files in os.walk(cls.course.dir):
                for name in files:
                    os.chmod(os.path.join(parent, name), 0o444)
            for parent, folders, _ in os.walk(cls.course.dir, topdown=False):
                for name in folders:
                    os.chmod(os.path.join(parent, name), 0o555)
            os.chmod(cls.course.dir, 0o555)
        except BaseException:
            cls.tearDownClass()
            raise
        cls.autorun = os.path.join(cls.course.dir, b"autorun.sh")
        cls.mount_refused = cls.refusal()

    @classmethod
    def tearDownClass(cls):
        # So that the folder can be removed by a user without root's rights.
        for parent, _, _ in os.walk(os.path.join(cls.workdir, "medium")):
            os.chmod(parent, 0o755)
        super().tearDownClass()

    @classmethod
    def refusal(cls):
        """Why no read-only mount can be made here; empty when it can."""
        probe = subprocess.run(cls.mounted() + ["true"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if probe.returncode == 0:
            return ""
        return probe.stderr.decode(errors="replace").strip() or "exit status %d" % probe.returncode

    @classmethod
    def mounted(cls, noexec=False):
        """The prefix that runs a command with the course folder mounted read-only."""
        return (["unshare", "--mount", "--propagation", "unchanged", sys.executable, MEDIUM]
                + (["--noexec"] if noexec else []) + [os.fsdecode(cls.course.dir)])

    def setUp(self):
        super().setUp()
        # The student's own account: Wine's folder and caches go there, never onto the medium.
        self.home = os.path.join(self.workdir, "account")
        os.makedirs(self.home, exist_ok=True)
        self.prefix = os.path.join(self.workdir, "wineprefix")
        self.addCleanup(test_wine.WineTest.end_wine, self)

    def test_autorun_from_a_read_only_medium_without_execute_bits(self):
        if self.mount_refused:
            print("\nthe course folder is not mounted read-only, as no mount can be made here (%s); "
                  "its modes alone keep it from being written" % self.mount_refused, file=sys.stderr)
        before = snapshot(self.course.dir)
        # The logs go beside the course folder, which the launcher runs in.
        medium = types.SimpleNamespace(dir=self.course.dir, executable=self.autorun, path=self.course.path,
                                       logs=os.fsencode(self.root))
        launcher = harness.Launcher(
            self, self.display, medium,
            {"HOME": self.home, "WINEPREFIX": self.prefix, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=",
             "LANG": "C.UTF-8", "LC_ALL": None},
            ([] if self.mount_refused else self.mounted()) + ["sh"])
        launcher.wait_main_window()
        # The launcher has no execute bit: only the loader can have started it.
        self.assertEqual(os.path.realpath("/proc/%d/exe" % launcher.pid),
                         os.path.realpath(test_bundle.loader(self.autorun)))
        self.assertEqual(self.display.wm_class(launcher.window), ["videolectures", "videolectures"])
        mapped = test_bundle.mapped_files(launcher.pid)
        plugins = [p for p in mapped if "/plugins/" in p]
        bundle = os.fsdecode(os.path.join(self.course.dir, test_bundle.BUNDLE.encode()))
        self.assertTrue(plugins)
        self.assertEqual([p for p in plugins if not p.startswith(bundle + "/")], [])

        self.assertFalse(os.access(self.course.path(NATIVE_LESSON), os.X_OK))
        launcher.click_page_tab(1)
        launcher.click_button(1, 1)
        box = self.display.find_window("the error box", pid=launcher.pid, name=test_wine.BOX_TITLE)
        self.display.wait_active(box)
        self.display.key("Return")
        harness.wait_for(lambda: box not in self.display.windows(pid=launcher.pid), "the error box to go")
        self.assertEqual(launcher.records(), [])

        launcher.click_page_tab(2)
        launcher.click_button(2, 1)
        started = os.path.join(os.path.dirname(self.course.dir), b"started.txt")

        module, command, code_page, _ = test_wine.wait_for_windows_mark(self.display, launcher, started)
        self.assertTrue(module.endswith("\\course\\" + WINDOWS_LESSON.replace("/", "\\")), module)
        self.assertEqual(command, "")
        # Russian text through the system's locale, or the one the read-only folder carries.
        self.assertEqual(code_page, "1251")

        self.display.close_request(launcher.window)
        self.assertEqual(launcher.wait_exit(), 0)
        self.assertEqual(snapshot(self.course.dir), before)

    def test_noexec_medium_says_what_to_do(self):
        if self.mount_refused:
            self.skipTest("no mount can be made here (%s)" % self.mount_refused)
        run = subprocess.run(self.mounted(noexec=True) + ["sh", self.autorun], env=self.display.env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=harness.START_TIMEOUT)
        lines = run.stderr.decode().splitlines()
        self.assertEqual((run.returncode, run.stdout, len(lines)), (126, b"", 1), run.stderr)
        self.assertIn(os.fsdecode(os.path.realpath(self.course.dir)), lines[0])
        self.assertIn("home folder", lines[0])


if __name__ == "__main__":
    desktop_support.require(test_wine.COMPILER, "wine", "wineserver", "unshare", "readelf")
    harness.main()
