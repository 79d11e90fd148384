"""Turns the raw figures of bench/run into the results table (Markdown).

Usage: summarise.py RESULTS_DIR
The folder holds startup.tsv (one round per line: the start-up seconds, then
the peak RSS in kB, of ours, the minimal window and the content floor),
stages.tsv (one start per line: the program, then the seconds from its start
to the end of each stage, as the programs mark them, and to its exit, then
its CPU seconds up to the first frame; a round is ours, the minimal window and
the content floor in that order),
idle.tsv (one pair per line: ours, the timer floor),
decode.json, window.json and launch.json (Google Benchmark output; in each
repetition of a paired benchmark, the medians of ours and of the floor timed
in the same loop).
Every comparison is made pair by pair; the table gives the median of the
pairwise figures with their minimum and maximum, and for a row with a goal
the 95 % confidence interval of that median (from the order statistics, no
assumption about the spread's shape): the goal is met when the whole interval
meets it, missed when none of it does, and not told apart otherwise. With
only the start-up files present (bench/run --startup-only), only the start-up
rows are printed.
"""

import math

import json
import statistics
import sys
from pathlib import Path


def pairs_from_tsv(path):
    rows = []
    for line in path.read_text().splitlines():
        if line and not line.startswith("#"):
            rows.append([float(x) for x in line.split()])
    return rows


def runs(report, name):
    """The per-repetition results of the benchmark called name (arguments aside)."""
    return [r for r in report["benchmarks"]
            if r.get("run_type") == "iteration" and r["run_name"].split("/min_time:")[0].split("/iterations:")[0] == name]


def paired(report, name):
    """(ours, floor) medians in µs, one pair per repetition."""
    return [(r["ours_us"], r["floor_us"]) for r in runs(report, name)]


def spread(values, fmt):
    return "%s (%s – %s)" % (fmt % statistics.median(values), fmt % min(values), fmt % max(values))


def median_interval(values):
    """The 95 % confidence interval of the median: the order statistics whose
    ranks bound it, from the binomial distribution's normal approximation.
    With fewer than six values it is the whole range."""
    ordered = sorted(values)
    n = len(ordered)
    half = 1.96 * math.sqrt(n) / 2
    low = max(int(math.floor(n / 2 - half)), 0)
    high = min(int(math.ceil(n / 2 + half)), n - 1)
    return ordered[low], ordered[high]


def row(measure, ours, floor, compared, goal, met):
    verdict = {None: "—", True: "yes", False: "**no**", "open": "not told apart"}[met]
    return "| %s | %s | %s | %s | %s | %s |" % (measure, ours, floor, compared, goal, verdict)


def judged(values, fmt, meets):
    """The spread with the median's interval, and whether the goal is met."""
    low, high = median_interval(values)
    text = "%s; 95 %% CI %s – %s" % (spread(values, fmt), fmt % low, fmt % high)
    if meets(low) and meets(high):
        return text, True
    if not meets(low) and not meets(high):
        return text, False
    return text, "open"


def ratio_row(measure, pairs, unit, fmt, limit, scale=1.0, below=False):
    """Ours against a floor by the median of the pairwise ratios; no limit: no
    goal; below: the ratio must be under the limit, not at it."""
    ratios = [a / b for a, b in pairs]
    ours = fmt % (statistics.median(a for a, _ in pairs) * scale) + " " + unit
    floor = fmt % (statistics.median(b for _, b in pairs) * scale) + " " + unit
    if limit is None:
        return row(measure, ours, floor, spread(ratios, "%.2f×"), "(explains)", None)
    text, met = judged(ratios, "%.2f×", (lambda r: r < limit) if below else (lambda r: r <= limit))
    return row(measure, ours, floor, text, ("< %.2f×" if below else "≤ %.2f×") % limit, met)


def diff_row(measure, pairs_kb, limit_mb=None, goal=None):
    """Peak RSS against a floor by the median of the pairwise differences, in MB."""
    pairs = [(a / 1024, b / 1024) for a, b in pairs_kb]
    diffs = [a - b for a, b in pairs]
    ours = "%.1f MB" % statistics.median(a for a, _ in pairs)
    floor = "%.1f MB" % statistics.median(b for _, b in pairs)
    if limit_mb is None:
        return row(measure, ours, floor, spread(diffs, "%+.1f MB"), "(explains)", None)
    text, met = judged(diffs, "%+.2f MB", lambda d: d <= limit_mb)
    return row(measure, ours, floor, text, goal or "≤ %+.1f MB" % limit_mb, met)


# The stages as the programs mark them, then the exit; each ends where the next begins.
STAGES = [
    ("exec to `main()`", "main"),
    ("application object", "application"),
    ("windows built", "windows"),
    ("shown", "shown"),
    ("until exposed", "exposed"),
    ("exposed to the complete first frame", "frame"),
    ("first frame to exit", "exit"),
]
PROGRAMS = ("videolectures", "vl_floor_window", "vl_content_floor")


def stage_rounds(path):
    """Per program, one list per start: the seconds from its start to the end of each stage."""
    starts = {p: [] for p in PROGRAMS}
    for line in path.read_text().splitlines():
        if line and not line.startswith("#"):
            fields = line.split()
            starts[fields[0]].append([float(x) for x in fields[1:]])
    n = min(len(s) for s in starts.values())
    return [starts[p][:n] for p in PROGRAMS]


def stage_table(ours, minimal, content):
    """Median ms of each stage, and ours minus each floor round by round."""
    def table_row(name, length):
        def median(starts):
            return statistics.median(length(s) for s in starts)

        def difference(a, b):
            return statistics.median(length(x) - length(y) for x, y in zip(a, b))
        return "| %s | %.1f | %.1f | %.1f | %+.1f | %+.1f |" % (
            name, median(ours), median(minimal), median(content),
            difference(ours, minimal), difference(ours, content))

    lines = [
        "Start-up by stage, median ms of %d rounds (ours − a floor: median of the round-by-round "
        "differences):" % len(ours),
        "",
        "| stage | ours | minimal window | content floor | ours − minimal | ours − content |",
        "|---|---|---|---|---|---|",
    ]
    for k, (name, mark) in enumerate(STAGES):
        lines.append(table_row(name, lambda s, k=k: 1000 * (s[k] - (s[k - 1] if k > 0 else 0.0))))
        if mark == "frame":
            lines.append(table_row("**to the complete first frame**", lambda s, k=k: 1000 * s[k]))
    lines.append(table_row("**to exit**", lambda s: 1000 * s[len(STAGES) - 1]))
    lines.append(table_row("CPU time to the complete first frame, all threads", lambda s: 1000 * s[len(STAGES)]))
    return lines


def main():
    results = Path(sys.argv[1])
    lines = [
        "| measure | ours | floor | ours vs floor, median (min – max) | goal | met |",
        "|---|---|---|---|---|---|",
    ]

    ours, minimal, content = stage_rounds(results / "stages.tsv")
    at = len(STAGES) - 2  # the first frame
    frame = [s[at] for s in ours], [s[at] for s in minimal], [s[at] for s in content]
    lines.append(ratio_row("start-up to the complete first frame vs minimal window",
                           list(zip(frame[0], frame[1])), "ms", "%.0f", 1.25, 1000))
    lines.append(ratio_row("… the content floor vs minimal window",
                           list(zip(frame[2], frame[1])), "ms", "%.0f", None, 1000))
    lines.append(ratio_row("… ours vs the content floor",
                           list(zip(frame[0], frame[2])), "ms", "%.0f", 1.0, 1000, below=True))
    cpu = [s[len(STAGES)] for s in ours], [s[len(STAGES)] for s in minimal], [s[len(STAGES)] for s in content]
    lines.append(ratio_row("… CPU time to that frame, all threads: ours vs minimal window",
                           list(zip(cpu[0], cpu[1])), "ms", "%.0f", None, 1000))
    lines.append(ratio_row("… CPU time: ours vs the content floor",
                           list(zip(cpu[0], cpu[2])), "ms", "%.0f", None, 1000))

    # seconds: ours, minimal, content; peak kB: ours, minimal, content
    startup = pairs_from_tsv(results / "startup.tsv")
    lines.append(ratio_row("start-up to exit after the first frame (wall) vs minimal window",
                           [(r[0], r[1]) for r in startup], "ms", "%.0f", 1.15, 1000))
    lines.append(ratio_row("… of which the content: content floor vs minimal window",
                           [(r[2], r[1]) for r in startup], "ms", "%.0f", None, 1000))
    lines.append(ratio_row("… and our code: ours vs content floor",
                           [(r[0], r[2]) for r in startup], "ms", "%.0f", None, 1000))
    lines.append(diff_row("peak RSS vs minimal window", [(r[3], r[4]) for r in startup]))
    lines.append(diff_row("… of which the content: content floor vs minimal window",
                          [(r[5], r[4]) for r in startup]))
    lines.append(diff_row("… and our code: ours vs content floor", [(r[3], r[5]) for r in startup], 0.0,
                          "≤ +0.0 MB: no more than the content floor's"))
    stages = stage_table(ours, minimal, content)

    if not (results / "idle.tsv").exists():
        print("\n".join(lines + [""] + stages))
        return

    idle = pairs_from_tsv(results / "idle.tsv")  # CPU seconds per second of each
    lines.append(ratio_row("idle CPU, title and clock running, vs timer floor",
                           [(r[0], r[1]) for r in idle], "ms/s", "%.2f", 1.25, 1000))

    decode = json.loads((results / "decode.json").read_text())
    for photo in ("background", "about"):
        lines.append(ratio_row("decode %s.jpg vs bare libjpeg-turbo" % photo,
                               paired(decode, "decode/" + photo), "ms", "%.2f", 1.05, 1e-3))

    window = json.loads((results / "window.json").read_text())
    lines.append(ratio_row("full repaint of the 1920 × 1080 client area vs one blit",
                           paired(window, "fullRepaint"), "µs", "%.0f", 1.5))
    lines.append(ratio_row("… of which the background alone (no controls) vs one blit",
                           paired(window, "backgroundRepaint"), "µs", "%.0f", None))

    tick = runs(window, "clockTick")
    only = all(r["only_changed_cells"] == 1 for r in tick)
    t = tick[0]
    painted = " / ".join("%d" % t["painted_%d" % k] for k in (1, 2, 3))
    changed = " / ".join("%d" % t["changed_%d" % k] for k in (1, 2, 3))
    lines.append(row("clock tick that changes the seconds (1 / 2 / 3 cells change)",
                     "%.1f µs; repaints %s px" % (statistics.median(r["real_time"] for r in tick), painted),
                     "changed cells: %s px" % changed,
                     "painted = changed" if only else "painted ≠ changed",
                     "only the changed cells", only))

    launches = window
    if (results / "launch.json").exists():
        launches = json.loads((results / "launch.json").read_text())
    lines.append(ratio_row("launch, click to return, vs bare posix_spawn (%d repetitions)"
                           % len(paired(launches, "launch")),
                           paired(launches, "launch"), "µs", "%.0f", 1.2))
    lines.append(ratio_row("… a name in another case among 1,000 entries, vs bare posix_spawn",
                           paired(window, "launchCaseFolded"), "µs", "%.0f", None))
    lines.append(ratio_row("… a Windows program through wine, to the spawn's return, vs bare posix_spawn",
                           paired(window, "launchThroughWine"), "µs", "%.0f", None))

    # Where a full repaint goes: each widget painted alone, median over the repetitions.
    by_widget = runs(window, "repaintByWidget")
    if by_widget:
        names = [k[:-3] for k in by_widget[0] if k.endswith("_us")]
        parts = ["%s %.0f" % (n, statistics.median(r[n + "_us"] for r in by_widget)) for n in names]
        lines.append("")
        lines.append("Full repaint by widget, each painted alone (µs): " + ", ".join(parts))
    print("\n".join(lines + [""] + stages))


if __name__ == "__main__":
    main()
