"""A Windows lesson's start through Wine: from the click on its button to its
window, through the launcher (which brings Wine up in the background after its
first frame) against `wine PROGRAM` started as from a shell, in two states of
the account: Wine's settings folder set up with no Wine process running, and no
settings folder at all. Also what the background start costs: Wine's booted
processes' memory (PSS) and CPU time, the launcher's own CPU while it idles, and
its first frame with the background start against without it.

Usage: wine_start.py --program VIDEOLECTURES --lesson LESSON.EXE --out DIR
                     [--pairs N] [--fresh-pairs N] [--frame-rounds N] [--click-after S]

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

TITLE = "vl-bench-wine-lesson"
LESSON = "LesKurs/bd_in_tabl.exe"
# Page 2, shown at start, button 1 starts LESSON.
BUTTON = (2, 1)
WINDOW_TIMEOUT = 300.0
PR_SET_CHILD_SUBREAPER = 36
TICKS = os.sysconf("SC_CLK_TCK")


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

    def through_launcher(self, prefix, click=True):
        """Click after the first frame, to the lesson's window; also the launcher's
        own CPU while it idles and Wine's cost up to the click."""
        cleanups = Cleanups()
        try:
            launcher = harness.Launcher(cleanups, self.display, self.course,
                                        {"WINEPREFIX": prefix, "WINEDEBUG": "-all"})
            launcher.wait_main_window()
            framed = time.monotonic()
            x, y = launcher.client_to_screen(*button_centre(*BUTTON))
            settle = framed + 2.0
            time.sleep(max(0.0, settle - time.monotonic()))
            cpu0 = cpu_seconds(launcher.pid)
            t_cpu0 = time.monotonic()
            time.sleep(max(0.0, framed + self.args.click_after - time.monotonic()))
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
        """Seconds from the start to the first complete frame, the launcher quitting then."""
        env = dict(self.display.env, WINEPREFIX=prefix, WINEDEBUG="-all", QT_QPA_PLATFORM="xcb",
                   VIDEOLECTURES_BENCH_QUIT_AFTER_FIRST_FRAME="1")
        t0 = time.time()
        out = subprocess.run([self.course.executable], env=env, cwd=self.workdir,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=60, check=True).stdout.decode()
        marks = dict(line.split() for line in out.splitlines())
        self.end_wine()
        return float(marks["frame"]) - t0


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
    if not ratios:
        return "—"
    return "yes" if statistics.median(ratios) <= goal else "**no**"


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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--lesson", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--fresh-pairs", type=int, default=2)
    parser.add_argument("--frame-rounds", type=int, default=10)
    parser.add_argument("--click-after", type=float, default=10.0)
    args = parser.parse_args()
    harness._options = argparse.Namespace(program=args.program, recorder=None)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    workdir = tempfile.mkdtemp(prefix="vl-bench-wine-")
    bench = None
    rows = []
    raw = open(os.path.join(args.out, "wine.tsv"), "w")

    def note(*fields):
        raw.write("\t".join(str(f) for f in fields) + "\n")
        raw.flush()
        print(*fields, flush=True)

    try:
        bench = Bench(args, workdir)
        missing = os.path.join(workdir, "no-prefix")
        bench.set_up_prefix()

        print("== first frame with and without the background start: %d rounds" % args.frame_rounds)
        frame_ratios = []
        for i in range(args.frame_rounds):
            order = [bench.prefix, missing] if i % 2 == 0 else [missing, bench.prefix]
            got = {p: bench.first_frame(p) for p in order}
            frame_ratios.append(got[bench.prefix] / got[missing])
            note("frame", got[bench.prefix], got[missing])

        print("== settings folder, no Wine running: %d pairs, the click %g s after the first frame"
              % (args.pairs, args.click_after))
        ready, shell, idle_on, idle_off, pss, wine_cpu = [], [], [], [], [], []
        for i in range(args.pairs):
            runs = ["launcher", "idle", "shell"]
            for run in runs[i % 3:] + runs[:i % 3]:
                if run == "launcher":
                    seconds, idle, kb, cpu = bench.through_launcher(bench.prefix)
                    ready.append(seconds)
                    idle_on.append(idle)
                    pss.append(kb)
                    wine_cpu.append(cpu)
                    note("ready-launcher", seconds, idle, kb, cpu)
                elif run == "idle":
                    _, idle, _, _ = bench.through_launcher(missing, click=False)
                    idle_off.append(idle)
                    note("idle-without", idle)
                else:
                    seconds = bench.from_shell()
                    shell.append(seconds)
                    note("ready-shell", seconds)

        print("== no settings folder: %d pairs" % args.fresh_pairs)
        fresh, fresh_shell = [], []
        for i in range(args.fresh_pairs):
            for run in (["launcher", "shell"] if i % 2 == 0 else ["shell", "launcher"]):
                shutil.rmtree(bench.prefix, ignore_errors=True)
                if run == "launcher":
                    seconds = bench.through_launcher(bench.prefix)[0]
                    fresh.append(seconds)
                else:
                    seconds = bench.from_shell()
                    fresh_shell.append(seconds)
                note("fresh-" + run, seconds)
        bench.set_up_prefix()

        ratios = [a / b for a, b in zip(ready, shell)]
        rows = [
            "| Windows lesson, click to its window, settings folder and no Wine running: "
            "launcher vs `wine PROGRAM` | %s | %s | %s | ≤ 0.30× | %s |"
            % (spread(ready, " s"), spread(shell, " s"), spread(ratios, "×"),
               met(ratios, 0.3)),
            "| … no settings folder yet (no background start) | %s | %s | %s | (measured) | — |"
            % (spread(fresh, " s"), spread(fresh_shell, " s"),
               spread([a / b for a, b in zip(fresh, fresh_shell)], "×")),
            "| first complete frame, Windows course with vs without the background start | | | %s "
            "| ≤ 1.05× | %s |" % (spread(frame_ratios, "×"), met(frame_ratios, 1.05)),
            "| launcher's own CPU 2–%g s after the first frame, with vs without | %s | %s | %s | "
            "unchanged | — |" % (args.click_after, spread(idle_on, " ms/s", 1000), spread(idle_off, " ms/s", 1000),
                                 spread([a / b for a, b in zip(idle_on, idle_off)], "×")),
            "| Wine's booted processes at the click: PSS; CPU time of the boot | %s | %s | | (cost) | — |"
            % (spread(pss, " MB", 1 / 1024, 1), spread(wine_cpu, " s")),
        ]
    finally:
        raw.close()
        if bench is not None:
            bench.end_wine()
            bench.display.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    print()
    print("| measure | launcher | shell | launcher vs shell, median (min – max) | goal | met |")
    print("|---|---|---|---|---|---|")
    for row in rows:
        print(row)


if __name__ == "__main__":
    main()
