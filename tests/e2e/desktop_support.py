"""Desktop integration from outside: an assistive-technology client over AT-SPI,
and a headless Wayland compositor with a session bus of its own.

AT-SPI is reached through pyatspi, which the distribution packages for its own
interpreter only. A process talks to one accessibility bus for its whole life,
so each test file serves one session.
"""

import os
import re
import select
import shutil
import subprocess
import sys
import time

import harness

CLOCK_TEXT = re.compile(r"^\d\d:\d\d:\d\d$")


def require(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            sys.exit("missing tool: " + tool)


class Atspi:
    """What a screen reader sees of the programs of one session."""

    def __init__(self, env):
        # libatspi finds the accessibility bus through the session bus (and the
        # X display, when there is one) of its own environment, once.
        for key in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"):
            if key in env:
                os.environ[key] = env[key]
            else:
                os.environ.pop(key, None)
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        import pyatspi
        self.pyatspi = pyatspi

    def application(self, pid, timeout=harness.START_TIMEOUT):
        """The accessible application of a process, once it has registered."""
        def find():
            desktop = self.pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.get_process_id() == pid:
                        return app
                except Exception:
                    pass  # an application leaving the bus meanwhile
            return None
        return harness.wait_for(find, "process %d on the accessibility bus" % pid, timeout)

    def states(self, acc):
        return {self.pyatspi.stateToString(s) for s in acc.getState().getStates()}

    def walk(self, root):
        """Every accessible below root, depth first, root included."""
        yield root
        for i in range(root.childCount):
            child = root.getChildAtIndex(i)
            if child is not None:
                yield from self.walk(child)

    def find_all(self, root, role, name=None, showing=None):
        found = []
        for acc in self.walk(root):
            if acc.getRole() != role or (name is not None and acc.name != name):
                continue
            if showing is not None and ("showing" in self.states(acc)) != showing:
                continue
            found.append(acc)
        return found

    def find(self, root, role, name=None, showing=None, timeout=harness.TIMEOUT):
        """Waits until exactly one accessible fits and returns it."""
        def one():
            found = self.find_all(root, role, name, showing)
            return found[0] if len(found) == 1 else None
        from gi.repository import Atspi
        return harness.wait_for(one, "one %s named %r" % (Atspi.role_get_name(role), name), timeout)

    def actions(self, acc):
        action = acc.queryAction()
        return [action.getName(i) for i in range(action.nActions)]

    def do(self, acc, name):
        """Runs the named action, as a screen reader's command does."""
        action = acc.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == name:
                return action.doAction(i)
        raise AssertionError("%r offers no action %r, only %r" % (acc.name, name, self.actions(acc)))

    def tree(self, root, depth=0):
        """The tree below root as indented lines of role, name, actions and states."""
        shown = sorted(self.states(root) & {"showing", "selected", "active", "focused"})
        try:
            actions = self.actions(root)
        except NotImplementedError:
            actions = []
        lines = ["%s%s %r%s%s" % ("  " * depth, root.getRoleName(), root.name,
                                  " actions=%s" % actions if actions else "",
                                  " [%s]" % " ".join(shown) if shown else "")]
        for i in range(root.childCount):
            child = root.getChildAtIndex(i)
            if child is not None:
                lines.extend(self.tree(child, depth + 1).splitlines())
        return "\n".join(lines)

    def wait_event(self, kind, accept, what, timeout=harness.TIMEOUT):
        """Listens for events of a kind until accept(event) holds; returns that event."""
        from gi.repository import GLib
        registry = self.pyatspi.Registry
        caught = []

        def listener(event):
            if not caught and accept(event):
                caught.append(event)
                registry.stop()

        def give_up():
            registry.stop()
            return False

        registry.registerEventListener(listener, kind)
        timer = GLib.timeout_add(int(timeout * 1000), give_up)
        try:
            registry.start()
        finally:
            registry.deregisterEventListener(listener, kind)
            if not caught:
                GLib.source_remove(timer)
        if not caught:
            raise AssertionError("timed out waiting for " + what)
        return caught[0]


class Weston:
    """A headless Wayland compositor and a session bus in a private runtime folder."""

    SOCKET = "wayland-vl"

    def __init__(self, workdir, xwayland=False):
        self.workdir = workdir
        self.xwayland = xwayland
        self.procs = []
        self.env = None

    def start(self):
        runtime = os.path.join(self.workdir, "runtime")
        home = os.path.join(self.workdir, "home")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, exist_ok=True)
        # The compositor refuses a runtime folder that others may enter.
        os.chmod(runtime, 0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "WAYLAND_", "XDG_", "DBUS_", "VL_"))}
        env.pop("DISPLAY", None)
        env.pop("XAUTHORITY", None)
        env.update({
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "LC_ALL": "C.UTF-8",
        })
        # No idle time-out: a locked screen would hide the windows mid-test.
        self._spawn(["weston", "--backend=headless-backend.so", "--socket=" + self.SOCKET,
                     "--idle-time=0", "--log=" + os.path.join(self.workdir, "weston.log")]
                    + (["--xwayland"] if self.xwayland else []),
                    env, "weston.out")
        socket = os.path.join(runtime, self.SOCKET)
        harness.wait_for(lambda: self._alive() and os.path.exists(socket), "the compositor's socket",
                         harness.START_TIMEOUT)
        env["WAYLAND_DISPLAY"] = self.SOCKET
        if self.xwayland:
            # XWayland's X display, which weston opens at once and starts on demand.
            display = harness.wait_for(
                lambda: self._alive() and re.search(r"xserver listening on display (:\d+)", self.log()),
                "XWayland's display", harness.START_TIMEOUT)
            env["DISPLAY"] = display.group(1)

        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
                           "--address=unix:path=" + os.path.join(runtime, "bus")],
                          env, "dbus.log", stdout=subprocess.PIPE)
        ready, _, _ = select.select([bus.stdout], [], [], harness.TIMEOUT)
        address = bus.stdout.readline().decode().strip() if ready else ""
        bus.stdout.close()
        if not address:
            raise RuntimeError("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.env = env

    def log(self):
        with open(os.path.join(self.workdir, "weston.log"), "rb") as f:
            return f.read()[-4000:].decode(errors="replace")

    def stop(self):
        for proc in reversed(self.procs):
            harness.end_process(proc)

    def _alive(self):
        if self.procs[0].poll() is not None:
            raise RuntimeError("weston ended at start-up:\n" + self.log())
        return True

    def _spawn(self, args, env, log_name, **kwargs):
        with open(os.path.join(self.workdir, log_name), "ab") as log:
            kwargs.setdefault("stdout", subprocess.DEVNULL)
            proc = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stderr=log, **kwargs)
        self.procs.append(proc)
        harness._running.add(proc)
        return proc


def read_png(path):
    """Width, height and rows of RGBA tuples of a non-interlaced 8-bit RGB(A) or palette PNG."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG: %s" % path)
    pos, chunks = 8, {}
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunks.setdefault(kind, []).append(data[pos + 8:pos + 8 + length])
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"][0])
    channels = {2: 3, 3: 1, 6: 4}[colour]
    if interlace or (colour != 3 and depth != 8):
        raise ValueError("unsupported PNG layout in %s" % path)
    raw = zlib.decompress(b"".join(chunks[b"IDAT"]))
    stride = (width * channels * depth + 7) // 8
    step = max(1, channels * depth // 8)
    rows, previous, pos = [], bytes(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        previous = bytes(line)
        rows.append(previous)
    if colour == 3:
        palette = chunks[b"PLTE"][0]
        alpha = chunks.get(b"tRNS", [b""])[0]
        colours = [tuple(palette[i:i + 3]) + (alpha[i // 3] if i // 3 < len(alpha) else 255,)
                   for i in range(0, len(palette), 3)]
        per_byte = 8 // depth
        mask = (1 << depth) - 1

        def index(row, x):
            shift = 8 - depth * (x % per_byte + 1)
            return (row[x // per_byte] >> shift) & mask
        return width, height, [[colours[index(row, x)] for x in range(width)] for row in rows]
    return width, height, [[tuple(row[x * channels:(x + 1) * channels]) + ((255,) if channels == 3 else ())
                            for x in range(width)] for row in rows]
