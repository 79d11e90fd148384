"""The self-contained course folder: laid out beside the lessons without
touching them, with every search path inside it, and started where Qt, libjpeg
and the fonts are not installed (hidden in a mount namespace of the launcher's
own): under X11 and Wayland it comes up, draws with the bundled fonts exactly
what the installed build draws, launches a lesson and ends with exit code 0."""

import os
import re
import shutil
import signal
import subprocess
import sys
import time
import types

import harness
from harness import LESSONS, PAGE2, Course
import desktop_support
import test_runpath
import test_wayland

BUNDLE = ".videolectures"
HIDING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "without_packages.py")
# What each system must bring itself; none of it may be bundled.
SYSTEM_LIBRARIES = ["libc.so.6", "libm.so.6", "libstdc++.so.6", "libgcc_s.so.1", "libGL.so.1",
                    "libEGL.so.1", "libGLdispatch.so.0", "libX11.so.6", "libxcb.so.1",
                    "libwayland-client.so.0", "libfontconfig.so.1", "libfreetype.so.6"]
FONTS = ["Z003-MediumItalic.pfb", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]
# Where a user's pointer would rest: over the photograph, away from every control.
POINTER_REST = (1800, 600)


def lay_out(root):
    """Installs the launcher and then its bundle over a course folder that already
    holds lessons; returns the course and the lessons' contents beforehand."""
    course = Course(root, folder=b"course")
    lessons = {}
    for lesson in LESSONS:
        path = course.path(lesson)
        with open(path, "rb") as f:
            lessons[lesson] = (f.read(), os.stat(path).st_mtime_ns)
    prefix = os.fsdecode(course.dir)
    for extra in ([], ["--component", "bundle"]):
        result = subprocess.run([shutil.which("cmake"), "--install", harness.options().build_dir,
                                 "--prefix", prefix] + extra, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=harness.WORK_TIMEOUT)
        if result.returncode != 0:
            raise AssertionError("cmake --install %s failed:\n%s"
                                 % (" ".join(extra), result.stdout.decode(errors="replace")))
    return course, lessons


def system_package(library):
    """The package that holds the system's copy of a library, by whatever name
    the release gives it (Debian 13 renamed many for 64-bit time: libqt6core6t64)."""
    out = subprocess.run(["dpkg-query", "-S", "*/" + library], stdout=subprocess.PIPE,
                         check=True).stdout.decode()
    return out.split(":")[0]


def hidden_packages():
    """The prefix that starts the launcher on a system without the bundled packages;
    none where no mount namespace can be made, which the first call tells."""
    global _hiding_refused
    if _hiding_refused is None:
        probe = subprocess.run(["unshare", "--mount", "--propagation", "unchanged", "true"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
        _hiding_refused = probe.stderr.decode(errors="replace").strip() if probe.returncode else ""
        if _hiding_refused:
            print("\nthe installed packages stay visible to the bundled launcher, as no mount "
                  "namespace can be made here (%s)" % _hiding_refused, file=sys.stderr)
    if _hiding_refused:
        return []
    # The mounts are kept from the rest of the system by the script itself: in a
    # chroot "/" is no mount point, and unshare cannot make it private.
    return ["unshare", "--mount", "--propagation", "unchanged", sys.executable, HIDING]


_hiding_refused = None


def mapped_files(pid):
    """The files that a process has mapped: path -> (device, inode). Files are
    told by device and inode: in a chroot the launcher runs in a root of its
    own, and the paths that its maps show are not ours."""
    mapped = {}
    with open("/proc/%d/maps" % pid) as f:
        for fields in (line.split(maxsplit=5) for line in f):
            if len(fields) == 6 and "/" in fields[5]:
                major, minor = fields[3].split(":")
                mapped[fields[5].strip()] = (os.makedev(int(major, 16), int(minor, 16)), int(fields[4]))
    return mapped


def loader(script):
    """The dynamic loader that an installed autorun.sh starts the launcher through."""
    with open(script) as f:
        return re.search(r"^loader='(/[^']*)'$", f.read(), re.M).group(1)


def differing_box(a, b):
    """The smallest rectangle (x, y, width, height) of two same-sized grabs
    outside which they are equal; None when they are equal."""
    rows = [r for r in range(a.height)
            if a.data[r * a.width * 3:(r + 1) * a.width * 3] != b.data[r * b.width * 3:(r + 1) * b.width * 3]]
    if not rows:
        return None
    columns = [c for c in range(a.width)
               if any(a.data[(r * a.width + c) * 3:(r * a.width + c) * 3 + 3]
                      != b.data[(r * b.width + c) * 3:(r * b.width + c) * 3 + 3] for r in rows)]
    return (columns[0], rows[0], columns[-1] - columns[0] + 1, rows[-1] - rows[0] + 1)


class BundleTest(harness.DisplayTest):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.course, cls.lessons = lay_out(os.path.join(cls.workdir, "bundled"))
        except BaseException:
            cls.tearDownClass()
            raise
        cls.folder = os.fsdecode(os.path.realpath(cls.course.dir))
        cls.bundle = os.path.join(cls.folder, BUNDLE)

    def test_layout_and_search_paths(self):
        for lesson, before in self.lessons.items():
            path = self.course.path(lesson)
            with open(path, "rb") as f:
                self.assertEqual((f.read(), os.stat(path).st_mtime_ns), before, lesson)

        libraries = os.listdir(os.path.join(self.bundle, "lib"))
        # A desktop without Qt programs may lack what Qt's xcb plugin and Qt's
        # graphics use besides the display's and the drivers' libraries.
        for library in ["libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6", "libjpeg.so.62",
                        "libxcb-xkb.so.1", "libOpenGL.so.0"]:
            self.assertIn(library, libraries)
        self.assertEqual(sorted(set(SYSTEM_LIBRARIES) & set(libraries)), [])
        self.assertEqual(sorted(os.listdir(os.path.join(self.bundle, "fonts"))), sorted(FONTS))
        # The character type that Windows lessons read Russian through where the system has none.
        self.assertTrue(os.path.isfile(os.path.join(self.bundle, "locale", "ru_RU.UTF-8", "LC_CTYPE")))
        packages = ["fonts-urw-base35", "fonts-dejavu-core"] + [
            system_package(library) for library in ["libQt6Core.so.6", "libjpeg.so.62", "libxcb-xkb.so.1"]]
        for package in packages:
            self.assertTrue(os.path.isfile(os.path.join(self.bundle, "licences", package, "copyright")),
                            "no licence of " + package)
        with open(os.path.join(self.folder, "qt.conf")) as f:
            self.assertIn("Prefix = " + BUNDLE, f.read().split("\n"))

        program = os.path.join(self.folder, "videolectures")
        self.assertEqual(test_runpath.search_path(program), ["$ORIGIN/%s/lib" % BUNDLE])
        binaries = [os.path.join(d, f) for d, _, files in os.walk(self.bundle)
                    for f in files if ".so" in f]
        self.assertGreater(len(binaries), len(libraries))
        for binary in binaries:
            self.assertTrue(test_runpath.search_path(binary), binary + " has no RUNPATH")
            test_runpath.assert_search_path_inside(self, binary, self.folder)

    def test_starts_and_launches_without_the_packages(self):
        hiding = hidden_packages()
        # As on a medium whose files show no execute bit: autorun.sh starts the
        # launcher through the dynamic loader, and only the lessons can run.
        copy = os.path.join(os.fsencode(self.root), "Без прав на запуск".encode())
        shutil.copytree(self.course.dir, copy, symlinks=True)
        for folder, _, files in os.walk(copy):
            if not os.path.relpath(folder, copy).startswith((b"Lessons", b"LesKurs")):
                for name in files:
                    os.chmod(os.path.join(folder, name), 0o444)
        medium = types.SimpleNamespace(
            dir=copy, executable=os.path.join(copy, b"autorun.sh"),
            path=lambda lesson: os.path.join(os.path.realpath(copy), os.fsencode(lesson)))
        starts = [("directly", self.course, hiding, None),
                  ("through the loader", medium,
                   hiding + [self.course.executable, "sh"] if hiding else ["sh"], loader(medium.executable))]
        for how, course, prefix, program in starts:
            with self.subTest(how):
                self.start_and_launch(course, prefix, program, fonts_hidden=bool(hiding))

    def start_and_launch(self, course, prefix, program, fonts_hidden):
        launcher = self.start(course, prefix=prefix)
        launcher.menu_bar_height()  # waits until the page control is drawn
        if program is not None:
            self.assertEqual(os.path.realpath("/proc/%d/exe" % launcher.pid), os.path.realpath(program))
        bundle = os.path.join(course.dir, BUNDLE.encode())
        bundled = {(st.st_dev, st.st_ino) for st in
                   (os.stat(os.path.join(d, f)) for d, _, files in os.walk(bundle) for f in files)}
        mapped = mapped_files(launcher.pid)
        qt = [path for path in mapped if "libQt6" in path or "libjpeg" in path or "/plugins/" in path]
        self.assertGreaterEqual(len(qt), 5, mapped)
        self.assertEqual([p for p in qt if mapped[p] not in bundled], [])
        if fonts_hidden:
            # Each font is mapped from its file once the window draws with it.
            def bundled_fonts():
                mapped = mapped_files(launcher.pid)
                return sorted(os.path.basename(p) for p in mapped
                              if p.endswith((".ttf", ".pfb")) and mapped[p] in bundled)
            harness.wait_for(lambda: bundled_fonts() == sorted(FONTS),
                             "the bundled fonts to be drawn with (%s so far)" % bundled_fonts())

        launcher.click_button(2, 1)
        record = launcher.wait_records(1)[0]
        self.assertStarted(record, course, PAGE2[1], launcher)
        self.display.close_request(launcher.window)
        self.assertEqual(launcher.wait_exit(), 0)

    def test_draws_what_the_installed_build_draws(self):
        prefix = hidden_packages()
        # The installed build on a display of its own, with the system's fonts.
        other = harness.Display(self.root, self.screen_size)
        self.addCleanup(other.stop)
        other.start()
        installed = harness.Launcher(self, other, Course(self.root))
        installed.wait_main_window()
        # Copied elsewhere, as a student would.
        copy = os.path.join(os.fsencode(self.root), "Курс на флешке".encode())
        shutil.copytree(self.course.dir, copy, symlinks=True)
        copied = types.SimpleNamespace(dir=copy, executable=os.path.join(copy, b"videolectures"))
        bundled = self.start(copied, prefix=prefix)
        for launcher in (installed, bundled):
            launcher.display.run(["xdotool", "mousemove"] + [str(v) for v in POINTER_REST])

        rects = {launcher: launcher.client_rect() for launcher in (installed, bundled)}

        def client(launcher, box=None):
            x, y, width, height = rects[launcher]
            if box is not None:
                x, y, width, height = x + box[0], y + box[1], box[2], box[3]
            return launcher.display.screenshot(x, y, width, height)

        def keep(*images):
            for name, image in zip(("installed.ppm", "bundled.ppm"), images):
                with open(os.path.join(self.root, name), "wb") as f:
                    f.write(b"P6 %d %d 255\n" % (image.width, image.height) + image.data)

        # The clocks tick apart, and on a loaded machine two whole grabs take
        # longer than a second: where the first two grabs differ (the clock,
        # if nothing else), that box alone is grabbed from each in turn. Both
        # clocks pass through the same seconds, each when its own timer and the
        # machine let it: they draw alike once both have shown one same face.
        first, second = client(installed), client(bundled)
        box = differing_box(first, second)
        faces = {installed: set(), bundled: set()}
        # Each turn grabs two boxes of a few pixels; five minutes is hundreds of turns.
        deadline = time.monotonic() + 5 * harness.START_TIMEOUT
        while box is not None and not faces[installed] & faces[bundled]:
            if time.monotonic() > deadline:
                keep(first, second)
                self.fail("the bundled launcher draws otherwise than the installed one in "
                          "%r of the client area; both grabs are kept" % (box,))
            for launcher in (installed, bundled):
                faces[launcher].add(client(launcher, box).data)
        for launcher in (installed, bundled):
            launcher.display.close_request(launcher.window)
            self.assertEqual(launcher.wait_exit(), 0)


class BundleWaylandTest(harness.KeptFolderTest):

    @classmethod
    def setUpClass(cls):
        cls.make_workdir("vl-bundle-wayland-")
        cls.weston = desktop_support.Weston(cls.workdir)
        try:
            cls.course, _ = lay_out(os.path.join(cls.workdir, "bundled"))
            cls.weston.start()
        except BaseException:
            cls.weston.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.weston.stop()
        cls.drop_workdir()

    def test_starts_under_wayland_without_the_packages(self):
        env = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DEBUG": "client",
               "ASAN_OPTIONS": ":".join(o for o in (os.environ.get("ASAN_OPTIONS"),
                                                    "detect_leaks=0") if o)}
        launcher = harness.Launcher(self, self.weston, self.course, env, hidden_packages())
        harness.wait_for(lambda: test_wayland.drawn_by_compositor(self.read_log(launcher)),
                         "the compositor to draw the main window", harness.START_TIMEOUT)
        self.assertRegex(self.read_log(launcher), r"xdg_toplevel%s\d+\.set_maximized\(\)" % test_wayland.AT)
        os.kill(launcher.pid, signal.SIGTERM)
        self.assertEqual(launcher.wait_exit(), 0)

    def read_log(self, launcher):
        if launcher.proc.poll() is not None:
            self.fail("the launcher ended at start-up:\n" + launcher.output())
        with open(os.path.join(launcher.course.dir, b"launcher.log"), "rb") as f:
            return f.read().decode(errors="replace")


if __name__ == "__main__":
    desktop_support.require("weston", "unshare", "readelf")
    harness.main()
