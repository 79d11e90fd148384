"""Drives the built launcher under a private X server.

Each test class gets a virtual screen (Xvfb) with a window manager (openbox)
and a session bus; each test a temporary folder laid out as a course, with
recorder programs in the lessons' places, and the launcher started from there.
Keys and clicks go in through xdotool; window properties come back through
xprop and pixels through ImageMagick's import.
"""

import argparse
import atexit
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

# Generous: a loaded two-core CI machine may take seconds to map a window.
TIMEOUT = 30.0
START_TIMEOUT = 60.0
# Tools that do real work (cmake --install of the bundle, a compiler, localedef)
# take many times longer on a loaded machine.
WORK_TIMEOUT = 1200.0
POLL = 0.05

# Lesson programs relative to the executable's folder.
LESSONS = [
    "Lessons/1/kalk.exe",
    "Lessons/7/radio.exe",
    "Lessons/3/beg_str0.exe",
    "Lessons/4/label.exe",
    "Lessons/5/memo.exe",
    "Lessons/6/menu.exe",
    "Lessons/8/list.exe",
    "Lessons/9/combo.exe",
    "Lessons/10/scroll.exe",
    "Lessons/11/font.exe",
    "Lessons/12/stringgrid.exe",
    "LesKurs/bd_in_tabl.exe",
    "LesKurs/bd_in_form.exe",
    "LesKurs/bd_struct_sviaz.exe",
]

# Page 1 buttons from top to bottom: caption number -> program.
PAGE1 = {
    1: "Lessons/1/kalk.exe",
    2: "Lessons/7/radio.exe",
    3: "Lessons/3/beg_str0.exe",
    4: "Lessons/4/label.exe",
    5: "Lessons/5/memo.exe",
    6: "Lessons/6/menu.exe",
    7: "Lessons/7/radio.exe",
    8: "Lessons/8/list.exe",
    9: "Lessons/9/combo.exe",
    10: "Lessons/10/scroll.exe",
    11: "Lessons/11/font.exe",
    12: "Lessons/12/stringgrid.exe",
}
PAGE2 = {
    1: "LesKurs/bd_in_tabl.exe",
    2: "LesKurs/bd_in_form.exe",
    3: "LesKurs/bd_struct_sviaz.exe",
}
# Keyboard focus order of page 1's buttons, by caption number.
PAGE1_FOCUS_ORDER = [2, 3, 4, 5, 6, 1, 7, 8, 9, 10, 11, 12]

# Geometry in the main window's client area (below the menu bar).
PAGE_CONTROL = (12, 32, 245, 473)
PAGES_ORIGIN = (30, 1)
TAB_STRIP_WIDTH = 29
PAGE_COLOR = (247, 246, 245)

TITLE = 'ВИДЕОЛЕКЦИИ ПО ДИСЦИПЛИНЕ "ВЕЛТ", АВТОР ТАЛЬМИРОВА Р.Д., КОРВЕЛЬ-2008'
ABOUT_TITLE = "О программе"

_options = None
# Processes still running, ended at exit whatever happened to the tests.
_running = set()


def options():
    """Paths given on the command line: --build-dir, --program, --recorder, --clock-face
    and --first-frame."""
    if _options is None:
        raise RuntimeError("call harness.main() to run the tests")
    return _options


def main():
    """Parses our options and hands the rest to unittest."""
    global _options
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--build-dir", required=True, help="the build tree, for cmake --install")
    parser.add_argument("--program", required=True)
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--clock-face", required=True)
    parser.add_argument("--first-frame", required=True)
    _options, rest = parser.parse_known_args()
    signal.signal(signal.SIGTERM, _interrupt)
    atexit.register(lambda: [kill_quietly(p.pid) for p in _running if p.poll() is None])
    for tool in ("Xvfb", "openbox", "dbus-daemon", "xdotool", "xprop", "xwininfo", "xmessage",
                 "import", "wmctrl"):
        if shutil.which(tool) is None:
            sys.exit("missing tool: " + tool)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def _interrupt(*_):
    # unittest records any other exception as a test error and goes on.
    raise KeyboardInterrupt


def wait_for(predicate, what, timeout=TIMEOUT):
    """Polls until predicate() returns something truthy and returns it."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(POLL)


def process_state(pid, tid=None):
    """The state letter of the process (or one of its threads), or None when it is gone."""
    path = "/proc/%d/stat" % pid if tid is None else "/proc/%d/task/%s/stat" % (pid, tid)
    try:
        with open(path, "rb") as f:
            stat = f.read()
    except (FileNotFoundError, ProcessLookupError):
        return None
    return stat[stat.rindex(b")") + 2:].split()[0].decode()


def describe_threads(pid):
    """Each thread's name, state, kernel wait channel and current system call:
    enough to tell a busy launcher from one stuck waiting, after the fact."""
    lines = []
    try:
        tids = sorted(os.listdir("/proc/%d/task" % pid), key=int)
    except FileNotFoundError:
        return "process %d is gone" % pid

    def read(tid, name):
        try:
            with open("/proc/%d/task/%s/%s" % (pid, tid, name)) as f:
                return f.read().strip()
        except OSError:
            return "?"
    for tid in tids:
        lines.append("  %s %s %s wchan=%s syscall=%s" % (
            tid, read(tid, "comm"), process_state(pid, tid) or "?", read(tid, "wchan"),
            read(tid, "syscall").split(" ")[0]))
    return "threads of %d:\n%s" % (pid, "\n".join(lines))


def processes_with_environment(entry, besides=()):
    """Processes whose environment holds entry (b"NAME=value"), other than the given ones."""
    mark = entry + b"\0"
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if mark in f.read() + b"\0" and int(pid) not in besides:
                    found.append(int(pid))
        except OSError:
            pass
    return found


def describe_process(pid):
    """Its parent, command line and threads: what kept it running, after the fact."""
    try:
        with open("/proc/%d/stat" % pid, "rb") as f:
            stat = f.read()
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            cmdline = f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return "%d: gone" % pid
    ppid = stat[stat.rindex(b")") + 2:].split()[1].decode()
    return "%d (parent %s) %s\n%s" % (pid, ppid, cmdline, describe_threads(pid))


def end_process(proc):
    """Asks a helper process to end, kills it if it does not, and forgets it."""
    if proc is not None and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    _running.discard(proc)


def kill_quietly(pid, sig=signal.SIGKILL):
    try:
        os.kill(pid, sig)
    except (ProcessLookupError, PermissionError):
        pass


class Image:
    """A screenshot: RGB pixels of a rectangle of the screen."""

    def __init__(self, x, y, width, height, data):
        self.x, self.y, self.width, self.height, self.data = x, y, width, height, data

    def pixel(self, x, y):
        """The colour at screen coordinates."""
        i = ((y - self.y) * self.width + (x - self.x)) * 3
        return tuple(self.data[i:i + 3])


def _parse_ppm(data):
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("unexpected screenshot format")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos:pos + width * height * 3]


class Display:
    """Xvfb with openbox on a free display number."""

    def __init__(self, workdir, size=(1920, 1080)):
        self.workdir = workdir
        self.size = size
        self.xvfb = None
        self.wm = None
        self.bus = None
        self.env = None

    def start(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = self._spawn(
                # Autorepeat off in effect: on a loaded machine a key that xdotool
                # holds past the server's 660 ms delay arrives several times.
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 "%dx%dx24" % self.size, "-nolisten", "tcp", "-noreset", "-ardelay", "60000"],
                "xvfb.log", pass_fds=(write_end,))
            os.close(write_end)
            write_end = -1
            number = b""
            deadline = time.monotonic() + TIMEOUT
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    raise RuntimeError("Xvfb did not report its display")
                number += chunk
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)

        home = os.path.join(self.workdir, "home")
        runtime = os.path.join(self.workdir, "runtime")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND_", "XDG_", "DBUS_", "VL_"))}
        env.update({
            "DISPLAY": ":" + number.decode().strip(),
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "LC_ALL": "C.UTF-8",
        })
        env.pop("XAUTHORITY", None)
        # A desktop session has a message bus; Qt's X11 platform looks for it.
        self.bus = self._spawn(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
             "--address=unix:path=" + os.path.join(runtime, "bus")],
            "dbus.log", env=env, stdout=subprocess.PIPE)
        ready, _, _ = select.select([self.bus.stdout], [], [], TIMEOUT)
        address = self.bus.stdout.readline().decode().strip() if ready else ""
        if not address:
            raise RuntimeError("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.env = env

        self.wm = self._spawn(["openbox", "--sm-disable"], "openbox.log", env=env)
        # openbox announces itself before its event loop runs, and a window
        # mapped in between is never managed: wait until it manages a probe.
        wait_for(lambda: self.wm.poll() is None and
                 b"window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                          check=False),
                 "the window manager")
        deadline = time.monotonic() + TIMEOUT
        patience = 1.0
        while True:
            probe = self._spawn(["xmessage", "-name", "probe", "probe"], "probe.log", env=env)
            try:
                wait_for(self.managed_windows, "the window manager to manage a window",
                         min(patience, max(0.0, deadline - time.monotonic())))
                break
            except AssertionError:
                if time.monotonic() > deadline:
                    raise
                patience *= 2
            finally:
                probe.kill()
                probe.wait()
                _running.discard(probe)
        wait_for(lambda: not self.managed_windows(), "the window manager to let go of the probe")

    def stop(self):
        for proc in (self.wm, self.bus, self.xvfb):
            end_process(proc)
        if self.bus is not None:
            self.bus.stdout.close()

    def _spawn(self, args, log_name, **kwargs):
        with open(os.path.join(self.workdir, log_name), "ab") as log:
            # In our own process group, so that whoever stops the test run stops them too.
            kwargs.setdefault("stdout", subprocess.DEVNULL)
            proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stderr=log, **kwargs)
        _running.add(proc)
        return proc

    def run(self, args, check=True):
        """Runs an X client against this display and returns its stdout."""
        result = subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIMEOUT)
        if check and result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (args[0], result.stderr.decode(errors="replace")))
        return result.stdout

    # Windows and their properties.

    def managed_windows(self):
        """The client windows that the window manager manages."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST"], check=False).decode()
        return [int(w, 16) for w in out.replace(",", " ").split() if w.startswith("0x")]

    def windows(self, pid, name=None, visible=True):
        """Top-level windows of a process, optionally only those of a given title."""
        args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--pid", str(pid)]
        found = [int(w) for w in self.run(args, check=False).split()]
        if name is not None:
            found = [w for w in found if self.text_property(w, "_NET_WM_NAME") == name]
        return found

    def find_window(self, what, timeout=TIMEOUT, **criteria):
        """Waits until exactly one window fits and returns it."""
        def one():
            found = self.windows(**criteria)
            return found[0] if len(found) == 1 else None
        return wait_for(one, what, timeout)

    def property_bytes(self, window, name):
        """A string property as raw bytes; None when the window lacks it."""
        out = self.run(["xprop", "-id", str(window), "-notype", "-f", name, "8x", name],
                       check=False).decode()
        return _parse_hex_property(out, name)

    def text_property(self, window, name):
        value = self.property_bytes(window, name)
        return None if value is None else value.decode("utf-8")

    def atoms(self, window, name):
        out = self.run(["xprop", "-id", str(window), "-notype", name], check=False).decode()
        if "=" not in out:
            return []
        return [a.strip() for a in out.split("=", 1)[1].split(",") if a.strip()]

    def wm_class(self, window):
        raw = self.property_bytes(window, "WM_CLASS") or b""
        return [part.decode("utf-8") for part in raw.split(b"\0") if part]

    def is_mapped(self, window):
        out = self.run(["xwininfo", "-id", str(window)], check=False).decode()
        return "IsViewable" in out

    def geometry(self, window):
        """Absolute position and size of the window's own area (inside the frame)."""
        out = self.run(["xwininfo", "-id", str(window)]).decode()
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def stacking(self):
        """The managed windows from bottom to top, as the window manager stacks them."""
        out = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], check=False).decode()
        return [int(w, 16) for w in out.replace(",", " ").split() if w.startswith("0x")]

    def activate(self, window):
        """Asks the window manager to activate the window, as a task bar does."""
        self.run(["xdotool", "windowactivate", str(window)])

    def active_window(self):
        out = self.run(["xdotool", "getactivewindow"], check=False).split()
        return int(out[0]) if out else None

    def wait_active(self, window):
        wait_for(lambda: self.active_window() == window, "window %d to be active" % window)

    # Input, as a user gives it: to whatever window has the focus.

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "40"] + list(keys))

    def click(self, x, y):
        # XTEST events arrive in order, so the click lands where the pointer went.
        self.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])

    def close_request(self, window):
        """Asks the window manager to close the window, as its close button does."""
        self.run(["wmctrl", "-i", "-c", "0x%x" % window])

    def screenshot(self, x=0, y=0, width=None, height=None):
        width = self.size[0] - x if width is None else width
        height = self.size[1] - y if height is None else height
        data = self.run(["import", "-window", "root", "-crop",
                         "%dx%d+%d+%d" % (width, height, x, y), "+repage", "-depth", "8", "ppm:-"])
        w, h, pixels = _parse_ppm(data)
        return Image(x, y, w, h, pixels)

    def save_screenshot(self, path):
        self.run(["import", "-window", "root", path], check=False)


def _parse_hex_property(out, name):
    line = out.strip()
    if not line.startswith(name) or "not found" in line or "no such atom" in line:
        return None
    _, _, values = line.partition("=")
    values = values.strip()
    if not values:
        return b""
    return bytes(int(v, 16) for v in values.split(","))


class Course:
    """A temporary folder laid out as the course: the launcher and its lesson programs."""

    def __init__(self, root, folder=None, executable="videolectures", lessons=LESSONS):
        if folder is None:
            self.dir = os.fsencode(tempfile.mkdtemp(prefix="course-", dir=root))
        else:
            self.dir = os.path.join(os.fsencode(root), folder)
            os.makedirs(self.dir)
        self.executable = os.path.join(self.dir, os.fsencode(executable))
        shutil.copy2(options().program, self.executable)
        for lesson in lessons:
            path = self.path(lesson)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            shutil.copy2(options().recorder, path)

    def path(self, lesson):
        """The absolute path of a lesson program, as bytes."""
        return os.path.join(os.path.realpath(self.dir), os.fsencode(lesson))


class Record(dict):
    """One line of the recorder's log: how a lesson program was started."""

    @property
    def pid(self):
        return int(self["pid"])

    @property
    def argv0(self):
        return bytes.fromhex(self["argv0"])

    def numbers(self, key):
        return [int(v) for v in self[key].split(",") if v]


class Launcher:
    """The launcher process, started from a course folder."""

    def __init__(self, test, display, course, env=None, prefix=()):
        """env adds to the display's environment; a value of None removes the
        variable. prefix is a command that runs the launcher, as valgrind does."""
        self.display = display
        self.course = course
        # Beside the launcher, unless the course folder is read-only.
        self.logs = getattr(course, "logs", course.dir)
        self.log = os.path.join(self.logs, b"recorder.log")
        open(self.log, "wb").close()
        full_env = dict(display.env)
        full_env["VL_RECORDER_LOG"] = os.fsdecode(self.log)
        full_env["QT_QPA_PLATFORM"] = "xcb"
        # libxkbcommon-x11 takes strndup() of key names that end exactly at the
        # end of an X reply; strict string checks report that read as an overflow.
        full_env["ASAN_OPTIONS"] = ":".join(
            o for o in (full_env.get("ASAN_OPTIONS"), "strict_string_checks=0") if o)
        for name, value in (env or {}).items():
            if value is None:
                full_env.pop(name, None)
            else:
                full_env[name] = value
        self._stderr = open(os.path.join(self.logs, b"launcher.log"), "ab")
        self.proc = subprocess.Popen(
            [os.fsencode(arg) for arg in prefix] + [course.executable],
            cwd=os.path.dirname(course.dir), env=full_env,
            stdin=subprocess.DEVNULL, stdout=self._stderr, stderr=self._stderr,
            start_new_session=True)
        _running.add(self.proc)
        self.window = None
        self._menu_bar_height = None
        test.addCleanup(self.cleanup)

    @property
    def pid(self):
        return self.proc.pid

    def cleanup(self):
        """Ends the launcher and every lesson program that it started."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        _running.discard(self.proc)
        self._stderr.close()
        for record in self.records():
            kill_quietly(record.pid)

    def output(self):
        """What the launcher wrote to stdout and stderr, for failure messages."""
        with open(os.path.join(self.logs, b"launcher.log"), "rb") as f:
            return f.read()[-4000:].decode(errors="replace")

    def records(self):
        """The lesson programs started so far, in the order in which they started."""
        with open(self.log, "rb") as f:
            lines = f.read().decode("ascii").split("\n")
        # The last piece is empty, or a line still being written.
        return [Record(field.split("=", 1) for field in line.split("\t")) for line in lines[:-1]]

    def wait_records(self, count, what=None, timeout=TIMEOUT):
        """Waits until at least count lesson programs have started; returns all records."""
        return wait_for(lambda: len(self.records()) >= count and self.records(),
                        what or "%d lesson program start(s)" % count, timeout)

    def wait_exit(self, timeout=TIMEOUT):
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the launcher did not end within %g s" % timeout)
        if code != 0:
            print(self.output(), file=sys.stderr)
        return code

    def wait_main_window(self, timeout=START_TIMEOUT):
        """Waits until the main window is mapped, maximised and active."""
        def window():
            if self.proc.poll() is not None:
                raise AssertionError("the launcher ended at start-up with code %d:\n%s"
                                     % (self.proc.returncode, self.output()))
            found = self.display.windows(pid=self.pid)
            return found[0] if len(found) == 1 else None
        try:
            self.window = wait_for(window, "the main window", timeout)
        except AssertionError:
            raise AssertionError("no main window: launcher in state %s, visible windows %r\n%s"
                                 % (process_state(self.pid), self.display.windows(pid=self.pid),
                                    self.output()))
        wait_for(lambda: {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
                 <= set(self.display.atoms(self.window, "_NET_WM_STATE")),
                 "the main window to be maximised")
        self.display.wait_active(self.window)
        return self.window

    def open_about(self):
        """Opens the About window from the menu and waits until it is active."""
        self.display.wait_active(self.window)
        self.display.key("F10", "Right", "Return")
        about = self.display.find_window("the About window", pid=self.pid, name=ABOUT_TITLE)
        self.display.wait_active(about)
        return about

    # Places on the main window's client area.

    def menu_bar_height(self):
        """Finds where the client area starts: the first row of the page area."""
        if self._menu_bar_height is None:
            x, y, _, height = self.display.geometry(self.window)
            column = x + PAGE_CONTROL[0] + PAGES_ORIGIN[0] + 100
            run = 20

            def find():
                shot = self.display.screenshot(column, y, 1, min(height, 200))
                rows = [shot.pixel(column, y + r) for r in range(shot.height)]
                for top in range(len(rows) - run):
                    if all(p == PAGE_COLOR for p in rows[top:top + run]):
                        return top
                return None
            top = wait_for(find, "the page area to be painted")
            # The page area begins one row below the page control's top.
            self._menu_bar_height = top - PAGE_CONTROL[1] - PAGES_ORIGIN[1]
            if not 0 < self._menu_bar_height < 80:
                raise AssertionError("implausible menu bar height %d" % self._menu_bar_height)
        return self._menu_bar_height

    def client_rect(self):
        """The client area on the screen: x, y, width, height."""
        x, y, width, height = self.display.geometry(self.window)
        top = self.menu_bar_height()
        return x, y + top, width, height - top

    def client_to_screen(self, cx, cy):
        x, y, _, _ = self.display.geometry(self.window)
        return x + cx, y + self.menu_bar_height() + cy

    def click_client(self, cx, cy):
        self.display.click(*self.client_to_screen(cx, cy))

    def click_page_tab(self, page):
        """Clicks the tab of page 1 (the lower one) or page 2 (the one above it)."""
        # Each tab is as long as its caption plus margins, some 170 to 230 px.
        px, py, _, h = PAGE_CONTROL
        cy = py + h - 40 if page == 1 else py + h - 280
        self.click_client(px + TAB_STRIP_WIDTH // 2, cy)

    def click_button(self, page, number):
        self.display.click(*self.button_center(page, number))

    def button_center(self, page, number):
        """The screen point at the middle of a lesson button."""
        if page == 1:
            top = 8 if number == 1 else 42 + (number - 2) * 32
            left, width, height = 16, 177, 35 if number == 1 else 33
        else:
            top = 24 if number == 1 else 58 + (number - 2) * 32
            left, width, height = 24, 169, 35 if number == 1 else 33
        cx = PAGE_CONTROL[0] + PAGES_ORIGIN[0] + left + width // 2
        cy = PAGE_CONTROL[1] + PAGES_ORIGIN[1] + top + height // 2
        return self.client_to_screen(cx, cy)

    def menu_bar_items(self):
        """Screen x ranges of the menu bar's captions, from left to right."""
        x, y, width, _ = self.display.geometry(self.window)
        height = self.menu_bar_height()
        shot = self.display.screenshot(x, y, min(width, 600), height)
        dark = []
        for col in range(shot.width):
            dark.append(any(sum(shot.pixel(x + col, y + row)) < 250
                            for row in range(2, height - 2)))
        items = []
        gap = 0
        for col, is_dark in enumerate(dark):
            if is_dark:
                if items and gap < 10:
                    items[-1][1] = col
                else:
                    items.append([col, col])
                gap = 0
            else:
                gap += 1
        return [(x + a, x + b) for a, b in items]


class KeptFolderTest(unittest.TestCase):
    """A temporary folder for the test class, kept when a test fails (or with
    VL_E2E_KEEP set), and a fresh folder inside it for each test."""

    keep = False
    kept = "logs"  # what the folder holds, for the line that names it

    @classmethod
    def make_workdir(cls, prefix):
        cls.workdir = tempfile.mkdtemp(prefix=prefix)

    @classmethod
    def drop_workdir(cls):
        if cls.keep or os.environ.get("VL_E2E_KEEP"):
            print("\n%s kept in %s" % (cls.kept, cls.workdir), file=sys.stderr)
        else:
            shutil.rmtree(cls.workdir, ignore_errors=True)

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix=self._testMethodName + "-", dir=self.workdir)

    def tearDown(self):
        # Runs before the cleanups end the launcher: what it shows is still there.
        result = self._outcome.result
        # A failed subtest is recorded under its own object, which names its test.
        if any(getattr(test, "test_case", test) is self
               for test, _ in result.failures + result.errors):
            type(self).keep = True
            self.record_failure()

    def record_failure(self):
        """Keeps what shows the fault; called while the failed test's launcher still runs."""


class DisplayTest(KeptFolderTest):
    """One display for the test class, a fresh temporary folder for each test."""

    display = None
    screen_size = (1920, 1080)
    kept = "screenshots and logs"

    @classmethod
    def setUpClass(cls):
        cls.make_workdir("vl-e2e-")
        cls.display = Display(cls.workdir, cls.screen_size)
        try:
            cls.display.start()
        except BaseException:
            cls.display.stop()
            shutil.rmtree(cls.workdir, ignore_errors=True)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()
        cls.drop_workdir()

    def record_failure(self):
        self.display.save_screenshot(os.path.join(self.root, "failure.png"))

    def start(self, course=None, env=None, prefix=(), timeout=START_TIMEOUT):
        """Starts the launcher from a course folder and waits for its main window."""
        launcher = Launcher(self, self.display, course or Course(self.root), env, prefix)
        launcher.wait_main_window(timeout)
        return launcher

    def assertStarted(self, record, course, lesson, launcher):
        """The record tells that exactly this lesson program was started as it should be."""
        self.assertEqual(record.argv0, course.path(lesson))
        self.assertEqual(record["argc"], "1")
        self.assertEqual(int(record["ppid"]), launcher.pid)
        self.assertEqual(int(record["sid"]), record.pid, "not in a session of its own")
        self.assertEqual(record.numbers("blocked"), [], "signals blocked")
        self.assertEqual(record.numbers("ignored"), [], "signals ignored")
        self.assertEqual(record.numbers("fds"), [0, 1, 2], "descriptors inherited")
