"""Turns the raw figures of bench/run into the results table (Markdown).

Usage: summarise.py RESULTS_DIR
The folder holds startup.tsv (one round per line: the start-up seconds, then
the peak RSS in kB, of ours, the minimal window and the content floor),
idle.tsv (one pair per line: ours, the timer floor),
decode.json and window.json (Google Benchmark output, repetitions interleaved).
Every comparison is made pair by pair; the table gives the median of the
pairwise figures with their minimum and maximum.
"""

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


def repetitions(report, name, field="real_time"):
    """Per-repetition values of one benchmark, by repetition index."""
    values = {}
    for run in report["benchmarks"]:
        if run.get("run_type") == "iteration" and run["run_name"] == name:
            values[run.get("repetition_index", 0)] = run[field]
    return values


def paired(report, ours, floor):
    a = repetitions(report, ours)
    b = repetitions(report, floor)
    return [(a[i], b[i]) for i in sorted(a) if i in b]


def spread(values, fmt):
    return "%s (%s – %s)" % (fmt % statistics.median(values), fmt % min(values), fmt % max(values))


def row(measure, ours, floor, compared, goal, met):
    verdict = "—" if met is None else ("yes" if met else "**no**")
    return "| %s | %s | %s | %s | %s | %s |" % (measure, ours, floor, compared, goal, verdict)


def ratio_row(measure, pairs, unit, fmt, limit, scale=1.0):
    """Ours against a floor by the median of the pairwise ratios; no limit: no goal."""
    ratios = [a / b for a, b in pairs]
    ours = fmt % (statistics.median(a for a, _ in pairs) * scale) + " " + unit
    floor = fmt % (statistics.median(b for _, b in pairs) * scale) + " " + unit
    if limit is None:
        return row(measure, ours, floor, spread(ratios, "%.2f×"), "(explains)", None)
    return row(measure, ours, floor, spread(ratios, "%.2f×"), "≤ %.2f×" % limit,
               statistics.median(ratios) <= limit)


def diff_row(measure, pairs_kb, limit_mb):
    """Peak RSS against a floor by the median of the pairwise differences, in MB."""
    pairs = [(a / 1024, b / 1024) for a, b in pairs_kb]
    diffs = [a - b for a, b in pairs]
    ours = "%.1f MB" % statistics.median(a for a, _ in pairs)
    floor = "%.1f MB" % statistics.median(b for _, b in pairs)
    if limit_mb is None:
        return row(measure, ours, floor, spread(diffs, "%+.1f MB"), "(explains)", None)
    return row(measure, ours, floor, spread(diffs, "%+.1f MB"), "≤ +%d MB" % limit_mb,
               statistics.median(diffs) <= limit_mb)


def main():
    results = Path(sys.argv[1])
    lines = [
        "| measure | ours | floor | ours vs floor, median (min – max) | goal | met |",
        "|---|---|---|---|---|---|",
    ]

    # seconds: ours, minimal, content; peak kB: ours, minimal, content
    startup = pairs_from_tsv(results / "startup.tsv")
    lines.append(ratio_row("start-up to first frame (wall) vs minimal window",
                           [(r[0], r[1]) for r in startup], "ms", "%.0f", 1.15, 1000))
    lines.append(ratio_row("… of which the content: content floor vs minimal window",
                           [(r[2], r[1]) for r in startup], "ms", "%.0f", None, 1000))
    lines.append(ratio_row("… and our code: ours vs content floor",
                           [(r[0], r[2]) for r in startup], "ms", "%.0f", None, 1000))
    lines.append(diff_row("peak RSS vs minimal window", [(r[3], r[4]) for r in startup], 12))
    lines.append(diff_row("… of which the content: content floor vs minimal window",
                          [(r[5], r[4]) for r in startup], None))
    lines.append(diff_row("… and our code: ours vs content floor", [(r[3], r[5]) for r in startup], None))

    idle = pairs_from_tsv(results / "idle.tsv")  # CPU seconds per second of each
    lines.append(ratio_row("idle CPU, title and clock running, vs timer floor",
                           [(r[0], r[1]) for r in idle], "ms/s", "%.2f", 1.25, 1000))

    decode = json.loads((results / "decode.json").read_text())
    for photo in ("background", "about"):
        lines.append(ratio_row("decode %s.jpg vs bare libjpeg-turbo" % photo,
                               paired(decode, "decodeOurs/" + photo, "decodeRaw/" + photo),
                               "ms", "%.2f", 1.05))

    window = json.loads((results / "window.json").read_text())
    lines.append(ratio_row("full repaint of the 1920 × 1080 client area vs one blit",
                           paired(window, "fullRepaintOurs", "fullRepaintBlit"), "µs", "%.0f", 1.5))
    lines.append(ratio_row("… of which the background alone (no controls) vs one blit",
                           paired(window, "fullRepaintBackground", "fullRepaintBlit"), "µs", "%.0f", None))

    tick = [r for r in window["benchmarks"] if r["run_name"] == "clockTick" and r["run_type"] == "iteration"]
    only = all(r["only_changed_cells"] == 1 for r in tick)
    t = tick[0]
    painted = " / ".join("%d" % t["painted_%d" % k] for k in (1, 2, 3))
    changed = " / ".join("%d" % t["changed_%d" % k] for k in (1, 2, 3))
    lines.append(row("clock tick that changes the seconds (1 / 2 / 3 cells change)",
                     "%.1f µs; repaints %s px" % (statistics.median(r["real_time"] for r in tick), painted),
                     "changed cells: %s px" % changed,
                     "painted = changed" if only else "painted ≠ changed",
                     "only the changed cells", only))

    lines.append(ratio_row("launch, click to return, vs bare posix_spawn",
                           paired(window, "launchClick/iterations:300/manual_time",
                                  "launchSpawn/iterations:300/manual_time"), "µs", "%.0f", 1.2))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
