"""A Windows lesson's start through Wine: from the click on its button to its
window, through the launcher (which brings Wine up in the background after its
first frame) against `wine PROGRAM` started as from a shell, in two states of
the account: Wine's settings folder set up with no Wine process running, and no
settings folder at all (a new account, whose folder the launcher makes after
its first frame). Also what the background start costs: Wine's booted
processes' memory (PSS) and CPU time, the launcher's own CPU while it idles, and
its first frame with the background start against without it (no Wine on its
PATH): the wall time to
that frame, and, less at the mercy of a busy machine, the launcher's CPU time and
its instructions (callgrind) from exec to its exit after that frame.

Usage: wine_start.py --program VIDEOLECTURES --lesson LESSON.EXE --out DIR
                     [--pairs N] [--fresh-pairs N] [--frame-rounds N]
                     [--callgrind-pairs N] [--click-after S]

Runs under its own Xvfb with openbox (the end-to-end tests' harness). Raw
figures go to DIR/wine.tsv; the summary is printed as Markdown rows.
"""

import argparse
import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402
from summarise import median_interval  # noqa: E402

TITLE = "vl-bench-wine-lesson"
LESSON = "LesKurs/bd_in_tabl.exe"
# Page 2, shown at start, button 1 starts LESSON.
BUTTON = (2, 1)
WINDOW_TIMEOUT = 300.0
PR_SET_CHILD_SUBREAPER = 36
TICKS = os.sysconf("SC_CLK_TCK")
# The settings folder is made in the background after the first frame.
NEW_ACCOUNT_CLICK_AFTER = 30.0


class Cleanups:
    """What harness.Launcher expects of a test: somewhere to put its cleanup."""

    def __init__(self):
        self.calls = []

    def addCleanup(self, call, *args):
        self.calls.append((call, args))

    def run(self):
        while self.calls:
            call, args = self.calls.pop()
            call(*args)


class Bench:

    def __init__(self, args, workdir):
        self.args = args
        self.workdir = workdir
        self.display = harness.Display(workdir)
        self.display.start()
        self.prefix = os.path.join(workdir, "home", ".wine")
        self.env = dict(self.display.env, WINEDEBUG="-all")
        # Wine's processes leave their parents; as their subreaper we collect
        # the CPU time of those that end.
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.reaped_cpu = 0.0
        self.course = harness.Course(workdir, folder=b"course", lessons=[])
        target = self.course.path(LESSON)
        os.makedirs(os.path.dirname(target))
        shutil.copyfile(args.lesson, target)
        self.lesson = target

    # Wine's processes.

    def wine_pids(self, besides=()):
        return harness.processes_with_environment(b"WINEPREFIX=" + os.fsencode(self.prefix), besides)

    def reap_orphans(self):
        """Collects Wine's processes that ended after they came to us."""
        ours = {p.pid for p in harness._running}
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/stat" % pid, "rb") as f:
                    stat = f.read()
            except OSError:
                continue
            fields = stat[stat.rindex(b")") + 2:].split()
            if fields[0] == b"Z" and int(fields[1]) == os.getpid() and int(pid) not in ours:
                try:
                    _, _, usage = os.wait4(int(pid), os.WNOHANG)
                    self.reaped_cpu += usage.ru_utime + usage.ru_stime
                except ChildProcessError:
                    pass

    def wine_cost(self, besides):
        """PSS (kB) of Wine's running processes and the CPU seconds of all that ran."""
        self.reap_orphans()
        pss = 0
        cpu = self.reaped_cpu
        for pid in self.wine_pids(besides):
            try:
                with open("/proc/%d/smaps_rollup" % pid) as f:
                    pss += sum(int(line.split()[1]) for line in f if line.startswith("Pss:"))
                with open("/proc/%d/stat" % pid, "rb") as f:
                    stat = f.read()
                fields = stat[stat.rindex(b")") + 2:].split()
                cpu += sum(int(x) for x in fields[11:15]) / TICKS
            except (OSError, ValueError):
                pass
        return pss, cpu

    def end_wine(self):
        subprocess.run(["wineserver", "-k"], env=dict(self.env, WINEPREFIX=self.prefix),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        harness.wait_for(lambda: not self.wine_pids() or self.kill_wine(),
                         "Wine's processes to end", 120)
        self.reap_orphans()
        self.reaped_cpu = 0.0

    def kill_wine(self):
        for pid in self.wine_pids():
            harness.kill_quietly(pid)
        self.reap_orphans()
        return False

    def set_up_prefix(self):
        """Wine's settings folder as the first lesson start leaves it."""
        if os.path.exists(os.path.join(self.prefix, ".update-timestamp")):
            return
        shutil.rmtree(self.prefix, ignore_errors=True)
        quiet = {k: v for k, v in self.env.items() if k != "DISPLAY"}
        subprocess.run(["wine", "wineboot", "--init"], env=dict(quiet, WINEPREFIX=self.prefix),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=900)
        self.end_wine()

    def lesson_window(self):
        out = self.display.run(["xdotool", "search", "--onlyvisible", "--name", TITLE], check=False)
        return bool(out.strip())

    def wait_lesson(self, t0):
        deadline = t0 + WINDOW_TIMEOUT
        while not self.lesson_window():
            if time.monotonic() > deadline:
                raise RuntimeError("the lesson's window did not appear")
            self.reap_orphans()
            time.sleep(0.02)
        return time.monotonic() - t0

    # One start each.

    def launcher_env(self, prefix):
        """The launcher's Wine settings: the bench's folder, or another with no
        Wine on PATH, for a launcher without the background start."""
        env = {"WINEPREFIX": prefix, "WINEDEBUG": "-all"}
        if prefix != self.prefix:
            env["PATH"] = "/nonexistent"
        return env

    def through_launcher(self, prefix, click=True, click_after=None):
        """Click after the first frame, to the lesson's window; also the launcher's
        own CPU while it idles and Wine's cost up to the click."""
        click_after = self.args.click_after if click_after is None else click_after
        cleanups = Cleanups()
        try:
            launcher = harness.Launcher(cleanups, self.display, self.course, self.launcher_env(prefix))
            launcher.wait_main_window()
            framed = time.monotonic()
            x, y = launcher.client_to_screen(*button_centre(*BUTTON))
            settle = framed + 2.0
            time.sleep(max(0.0, settle - time.monotonic()))
            cpu0 = cpu_seconds(launcher.pid)
            t_cpu0 = time.monotonic()
            time.sleep(max(0.0, framed + click_after - time.monotonic()))
            idle = (cpu_seconds(launcher.pid) - cpu0) / (time.monotonic() - t_cpu0)
            pss, wine_cpu = self.wine_cost(besides=(launcher.pid,))
            if not click:
                return None, idle, pss, wine_cpu
            t0 = time.monotonic()
            self.display.click(x, y)
            return self.wait_lesson(t0), idle, pss, wine_cpu
        finally:
            cleanups.run()
            self.end_wine()

    def from_shell(self):
        t0 = time.monotonic()
        proc = subprocess.Popen(["wine", self.lesson], env=dict(self.env, WINEPREFIX=self.prefix),
                                cwd=self.workdir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            return self.wait_lesson(t0)
        finally:
            self.end_wine()
            proc.wait()

    def first_frame(self, prefix):
        """One start to the first complete frame, the launcher quitting then:
        (seconds from the start to its frame mark, CPU seconds of all its
        threads from exec to exit)."""
        env = dict(self.frame_env(prefix), VIDEOLECTURES_BENCH_QUIT_AFTER_FIRST_FRAME="1")
        marks_path = os.path.join(self.workdir, "marks")
        with open(marks_path, "wb") as marks_file:
            t0 = time.time()
            proc = subprocess.Popen([self.course.executable], env=env, cwd=self.workdir,
                                    stdin=subprocess.DEVNULL, stdout=marks_file,
                                    stderr=subprocess.DEVNULL)
            # wait4 rather than wait: the kernel's account of its CPU time comes with it.
            _, status, usage = os.wait4(proc.pid, 0)
            proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            raise RuntimeError("the launcher ended with %d before its first frame" % proc.returncode)
        with open(marks_path) as f:
            marks = dict(line.split() for line in f)
        self.end_wine()
        return float(marks["frame"]) - t0, usage.ru_utime + usage.ru_stime

    def first_frame_instructions(self, prefix):
        """Instructions the launcher runs from exec to its exit after the first
        frame, counted by callgrind: the same on a busy machine as on an idle one."""
        env = dict(self.frame_env(prefix), VIDEOLECTURES_BENCH_QUIT_AFTER_FIRST_FRAME="1")
        log = os.path.join(self.workdir, "callgrind.log")
        subprocess.run([shutil.which("valgrind"), "--tool=callgrind", "--log-file=" + log,
                        "--callgrind-out-file=" + os.path.join(self.workdir, "callgrind.out"),
                        self.course.executable],
                       env=env, cwd=self.workdir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=600, check=True)
        self.end_wine()
        with open(log) as f:
            for line in f:
                if "Collected :" in line:
                    return int(line.split(":")[-1])
        raise RuntimeError("callgrind counted nothing: see " + log)

    def frame_env(self, prefix):
        return dict(self.display.env, QT_QPA_PLATFORM="xcb", **self.launcher_env(prefix))

def button_centre(page, number):
    """The button's centre in the client area, as the end-to-end harness clicks it."""
    if page == 1:
        top = 8 if number == 1 else 42 + (number - 2) * 32
        left, width, height = 16, 177, 35 if number == 1 else 33
    else:
        top = 24 if number == 1 else 58 + (number - 2) * 32
        left, width, height = 24, 169, 35 if number == 1 else 33
    return (harness.PAGE_CONTROL[0] + harness.PAGES_ORIGIN[0] + left + width // 2,
            harness.PAGE_CONTROL[1] + harness.PAGES_ORIGIN[1] + top + height // 2)


def met(ratios, goal):
    """Whether the 95 % interval of the median meets the goal, as bench/run judges."""
    if not ratios:
        return "—"
    low, high = median_interval(ratios)
    if high <= goal:
        return "yes (95 %% CI %.3f× – %.3f×)" % (low, high)
    if low > goal:
        return "**no** (95 %% CI %.3f× – %.3f×)" % (low, high)
    return "not told apart (95 %% CI %.3f× – %.3f×)" % (low, high)


def cpu_seconds(pid):
    total = 0
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e9


def spread(values, unit="", scale=1.0, digits=2):
    if not values:
        return "—"
    values = [v * scale for v in values]
    fmt = "%%.%df%s" % (digits, unit)
    return "%s (%s – %s)" % (fmt % statistics.median(values), fmt % min(values), fmt % max(values))


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--lesson", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--fresh-pairs", type=int, default=2)
    parser.add_argument("--frame-rounds", type=int, default=40)
    parser.add_argument("--callgrind-pairs", type=int, default=3)
    parser.add_argument("--click-after", type=float, default=10.0)
    return parser.parse_args()


class Raw:
    """The raw figures, one line each, in DIR/wine.tsv and on stdout."""

    def __init__(self, path):
        self.file = open(path, "w")

    def note(self, *fields):
        self.file.write("\t".join(str(f) for f in fields) + "\n")
        self.file.flush()
        print(*fields, flush=True)

    def close(self):
        self.file.close()


def alternating(i, first, second):
    return [first, second] if i % 2 == 0 else [second, first]


def measure_first_frames(bench, missing, rounds, raw):
    """Starts to the first frame with and without the background start, taking
    turns: wall seconds to the frame and the launcher's CPU seconds."""
    print("== first frame with and without the background start: %d rounds" % rounds)
    got = {"wall": ([], []), "cpu": ([], [])}
    for i in range(rounds):
        for prefix in alternating(i, bench.prefix, missing):
            wall, cpu = bench.first_frame(prefix)
            side = 0 if prefix == bench.prefix else 1
            got["wall"][side].append(wall)
            got["cpu"][side].append(cpu)
        raw.note("frame", got["wall"][0][-1], got["wall"][1][-1], got["cpu"][0][-1], got["cpu"][1][-1])
    return got


def measure_instructions(bench, missing, pairs, raw):
    print("== instructions to the first frame with and without the background start: %d pairs" % pairs)
    with_start, without = [], []
    for i in range(pairs):
        for prefix in alternating(i, bench.prefix, missing):
            (with_start if prefix == bench.prefix else without).append(
                bench.first_frame_instructions(prefix))
        raw.note("instructions", with_start[-1], without[-1])
    return with_start, without


def measure_set_up(bench, missing, args, raw):
    """Wine's settings folder set up and no Wine running: the click through the
    launcher, the launcher idling without the background start, and the shell,
    in a rotating order."""
    print("== settings folder, no Wine running: %d pairs, the click %g s after the first frame"
          % (args.pairs, args.click_after))
    got = {k: [] for k in ("ready", "shell", "idle_on", "idle_off", "pss", "wine_cpu")}
    runs = ["launcher", "idle", "shell"]
    for i in range(args.pairs):
        for run in runs[i % 3:] + runs[:i % 3]:
            if run == "launcher":
                seconds, idle, kb, cpu = bench.through_launcher(bench.prefix)
                for key, value in zip(("ready", "idle_on", "pss", "wine_cpu"), (seconds, idle, kb, cpu)):
                    got[key].append(value)
                raw.note("ready-launcher", seconds, idle, kb, cpu)
            elif run == "idle":
                got["idle_off"].append(bench.through_launcher(missing, click=False)[1])
                raw.note("idle-without", got["idle_off"][-1])
            else:
                got["shell"].append(bench.from_shell())
                raw.note("ready-shell", got["shell"][-1])
    return got


def measure_new_account(bench, pairs, raw):
    """No settings folder, as on a new account: the launcher makes it after its
    first frame and the lesson is clicked NEW_ACCOUNT_CLICK_AFTER s later;
    `wine PROGRAM` makes it itself, in its own window."""
    print("== no settings folder: %d pairs, the click %g s after the first frame"
          % (pairs, NEW_ACCOUNT_CLICK_AFTER))
    launcher, shell = [], []
    for i in range(pairs):
        for run in alternating(i, "launcher", "shell"):
            shutil.rmtree(bench.prefix, ignore_errors=True)
            if run == "launcher":
                launcher.append(bench.through_launcher(bench.prefix, click_after=NEW_ACCOUNT_CLICK_AFTER)[0])
            else:
                shell.append(bench.from_shell())
            raw.note("new-account-" + run, (launcher if run == "launcher" else shell)[-1])
    bench.set_up_prefix()
    return launcher, shell


def ratios(a, b):
    return [x / y for x, y in zip(a, b)]


def differences(a, b):
    return [x - y for x, y in zip(a, b)]


def table_rows(args, frames, instructions, set_up, fresh):
    wall_on, wall_off = frames["wall"]
    cpu_on, cpu_off = frames["cpu"]
    ready = ratios(set_up["ready"], set_up["shell"])
    return [
        "| Windows lesson, click to its window, settings folder and no Wine running: "
        "launcher vs `wine PROGRAM` | %s | %s | %s | ≤ 0.30× | %s |"
        % (spread(set_up["ready"], " s"), spread(set_up["shell"], " s"), spread(ready, "×"),
           met(ready, 0.3)),
        "| first Windows lesson on a new account, clicked %g s after the first frame, to its window: "
        "launcher vs `wine PROGRAM` on a new account | %s | %s | %s | ≤ 0.15× | %s |"
        % (NEW_ACCOUNT_CLICK_AFTER, spread(fresh[0], " s"), spread(fresh[1], " s"),
           spread(ratios(*fresh), "×"), met(ratios(*fresh), 0.15)),
        "| first complete frame, Windows course with vs without the background start "
        "(%d rounds; with − without: %s) | %s | %s | %s | ≤ 1.05× | %s |"
        % (len(wall_on), spread(differences(wall_on, wall_off), " ms", 1000, 1),
           spread(wall_on, " ms", 1000, 1), spread(wall_off, " ms", 1000, 1),
           spread(ratios(wall_on, wall_off), "×"), met(ratios(wall_on, wall_off), 1.05)),
        "| … the launcher's CPU time, exec to exit after that frame, same starts "
        "(with − without: %s) | %s | %s | %s | ≤ 1.05× | %s |"
        % (spread(differences(cpu_on, cpu_off), " ms", 1000, 1), spread(cpu_on, " ms", 1000, 1),
           spread(cpu_off, " ms", 1000, 1), spread(ratios(cpu_on, cpu_off), "×"),
           met(ratios(cpu_on, cpu_off), 1.05)),
        "| … its instructions, exec to exit after that frame (callgrind, %d pairs; with − without: %s) "
        "| %s | %s | %s | ≤ 1.05× | %s |"
        % (len(instructions[0]), spread(differences(*instructions), " M", 1e-6, 2),
           spread(instructions[0], " M", 1e-6, 1), spread(instructions[1], " M", 1e-6, 1),
           spread(ratios(*instructions), "×", digits=4), met(ratios(*instructions), 1.05)),
        "| launcher's own CPU 2–%g s after the first frame, with vs without | %s | %s | %s | "
        "unchanged | — |" % (args.click_after, spread(set_up["idle_on"], " ms/s", 1000),
                             spread(set_up["idle_off"], " ms/s", 1000),
                             spread(ratios(set_up["idle_on"], set_up["idle_off"]), "×")),
        "| Wine's booted processes at the click: PSS; CPU time of the boot | %s | %s | | (cost) | — |"
        % (spread(set_up["pss"], " MB", 1 / 1024, 1), spread(set_up["wine_cpu"], " s")),
    ]


def main():
    args = parse_args()
    harness._options = argparse.Namespace(program=args.program, recorder=None)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    workdir = tempfile.mkdtemp(prefix="vl-bench-wine-")
    bench = None
    raw = Raw(os.path.join(args.out, "wine.tsv"))
    try:
        bench = Bench(args, workdir)
        missing = os.path.join(workdir, "no-prefix")
        bench.set_up_prefix()
        frames = measure_first_frames(bench, missing, args.frame_rounds, raw)
        instructions = measure_instructions(bench, missing, args.callgrind_pairs, raw)
        set_up = measure_set_up(bench, missing, args, raw)
        fresh = measure_new_account(bench, args.fresh_pairs, raw)
        rows = table_rows(args, frames, instructions, set_up, fresh)
    finally:
        raw.close()
        if bench is not None:
            bench.end_wine()
            bench.display.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    print()
    print("| measure | launcher, or with | shell, or without | ratio, median (min – max) | goal | met |")
    print("|---|---|---|---|---|---|")
    for row in rows:
        print(row)


if __name__ == "__main__":
    main()
