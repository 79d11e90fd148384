"""cmake --install lays out a course folder: the launcher at its top, a desktop
entry that starts it from there, in that folder, and the program icon in the
icon theme's sizes."""

import os
import shutil
import subprocess

import harness
from harness import LESSONS, PAGE2
import desktop_support

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
ICON_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "icon.png")
# Blanks and the characters that the Exec key must quote or escape. No "%":
# GLib looks for the program before it undoes the "%%" that stands for one.
AWKWARD_FOLDER = "Курс 1 \"a\" $HOME `x` (b) & it's; ~#*?<|>"

# Starts a desktop entry as GLib-based menus and docks do; writes the pid to a file.
GIO_LAUNCH = """
import sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib
info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
pids = []
info.launch_uris_as_manager([], None, GLib.SpawnFlags.SEARCH_PATH, None, None,
                            lambda _info, pid, _data: pids.append(pid), None)
with open(sys.argv[2], "w") as f:
    f.write(str(pids[0]))
"""


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, _, value = line.partition("=")
                keys[key] = value
    return keys


class DesktopEntryTest(harness.DisplayTest):

    def install(self, prefix, destdir=None):
        env = dict(os.environ)
        env.pop("DESTDIR", None)
        if destdir:
            env["DESTDIR"] = destdir
        result = subprocess.run([shutil.which("cmake"), "--install", harness.options().build_dir,
                                 "--prefix", prefix], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=harness.WORK_TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stdout.decode(errors="replace"))
        return (destdir or "") + prefix

    def validate(self, entry):
        result = subprocess.run(["desktop-file-validate", entry], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT)
        self.assertEqual((result.returncode, result.stdout.decode()), (0, ""))

    def test_course_folder_entry_and_icons(self):
        course = os.path.join(self.root, AWKWARD_FOLDER)
        self.install(course)
        program = os.path.join(course, "videolectures")
        self.assertTrue(os.access(program, os.X_OK), "no launcher at the top of the course folder")

        entry = os.path.join(course, "share", "applications", "videolectures.desktop")
        self.validate(entry)
        keys = desktop_entry(entry)
        self.assertEqual(keys["Type"], "Application")
        self.assertEqual(keys["Name"], "videolectures")
        self.assertEqual(keys["Icon"], "videolectures")
        self.assertEqual(keys["StartupWMClass"], "videolectures")
        self.assertTrue(keys["Exec"].startswith('"'), "a path with blanks must be quoted")
        self.assertEqual(keys["Path"], course)

        # Only the source's colours, and whole multiples repeat every pixel: nothing is smoothed.
        _, _, source = desktop_support.read_png(ICON_SOURCE)
        colours = {c for row in source for c in row}
        for size in ICON_SIZES:
            with self.subTest(size=size):
                icon = os.path.join(course, "share", "icons", "hicolor", "%dx%d" % (size, size), "apps",
                                    "videolectures.png")
                width, height, pixels = desktop_support.read_png(icon)
                self.assertEqual((width, height), (size, size))
                self.assertLessEqual({c for row in pixels for c in row}, colours)
                if size % 32 == 0:
                    k = size // 32
                    self.assertTrue(all(pixels[y][x] == source[y // k][x // k]
                                        for y in range(size) for x in range(size)))

        # Started through the entry as a menu does, from another folder: the
        # window is grouped by the entry, and the lessons beside it are found.
        for lesson in LESSONS:
            path = os.path.join(course, lesson)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copy2(harness.options().recorder, path)
        log = os.path.join(self.root, "recorder.log")
        open(log, "wb").close()
        env = dict(self.display.env, VL_RECORDER_LOG=log, QT_QPA_PLATFORM="xcb")
        # As for every launcher started here: libxkbcommon-x11 reads a key name up
        # to the end of an X reply, which strict string checks take for an overflow.
        env["ASAN_OPTIONS"] = ":".join(o for o in (env.get("ASAN_OPTIONS"), "strict_string_checks=0") if o)
        # Output into a file, not a pipe: the launcher inherits it and keeps it open.
        output = os.path.join(self.root, "gio.log")
        pid_file = os.path.join(self.root, "pid")
        with open(output, "wb") as out:
            launched = subprocess.run(["/usr/bin/python3", "-c", GIO_LAUNCH, entry, pid_file], env=env,
                                      cwd="/", stdout=out, stderr=subprocess.STDOUT,
                                      timeout=harness.START_TIMEOUT)
        with open(output, "rb") as f:
            self.assertEqual(launched.returncode, 0, f.read().decode(errors="replace"))
        with open(pid_file) as f:
            pid = int(f.read())
        self.addCleanup(harness.kill_quietly, pid)
        self.assertEqual(os.readlink("/proc/%d/exe" % pid), program)

        window = self.display.find_window("the main window", timeout=harness.START_TIMEOUT, pid=pid)
        self.assertEqual(self.display.wm_class(window), ["videolectures", keys["StartupWMClass"]])
        self.display.wait_active(window)
        self.display.key("Tab", "Return")
        def records():
            with open(log, "rb") as f:
                lines = f.read().decode("ascii").split("\n")[:-1]
            return [harness.Record(field.split("=", 1) for field in line.split("\t")) for line in lines]
        started = harness.wait_for(records, "the lesson to start")
        self.assertEqual([r.argv0 for r in started], [os.fsencode(os.path.join(course, PAGE2[1]))])
        # Started from "/", yet the lesson runs in the course folder.
        self.assertEqual(bytes.fromhex(started[0]["cwd"]), os.fsencode(course))

    def test_staged_install_names_the_final_place(self):
        prefix = "/opt/видеолекции 100% курс"
        staged = self.install(prefix, destdir=os.path.join(self.root, "stage"))
        entry = os.path.join(staged, "share", "applications", "videolectures.desktop")
        self.validate(entry)
        self.assertEqual(desktop_entry(entry)["Exec"], '"/opt/видеолекции 100%% курс/videolectures"')
        self.assertEqual(desktop_entry(entry)["Path"], prefix)
        self.assertTrue(os.path.isfile(os.path.join(staged, "videolectures")))
        self.assertFalse(os.path.exists(prefix))


if __name__ == "__main__":
    desktop_support.require("cmake", "desktop-file-validate")
    harness.main()
