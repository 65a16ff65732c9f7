#!/usr/bin/env python3
"""Turns the results folder of benchmarks/run-all.sh into the Markdown table of docs/benchmarks.md.

The folder holds one JSON file per Google Benchmark program (NAME.json) and the standard output
of every run of a whole-process program or script (NAME.RUN.txt; a script's name has its folder
joined by an underscore: mci_compare_cpu.sh.1.txt). notes.txt lists what could not be measured.

Usage: report.py RESULTS_FOLDER OUT_FILE REPETITIONS
"""
import glob
import json
import os
import platform
import re
import statistics
import subprocess
import sys

# Pairs timed in the same program, whose ratio is reported per repetition.
RATIOS = [("FiveBlits", "PixelLoop"), ("DecodeAndPaint", "PaintOnly")]
NUMBER = re.compile(r"-?\d+(?:\.\d+)?")


def fmt(x):
    return f"{x:.3g}" if abs(x) < 1000 else f"{x:.0f}"


def spread(values):
    """The median and the min–max range of values, as table text."""
    values = sorted(values)
    median = statistics.median(values)
    if len(values) == 1 or values[0] == values[-1]:
        return fmt(median), "—"
    return fmt(median), f"{fmt(values[0])}–{fmt(values[-1])}"


def machine(results):
    cpu = "unknown"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as info:
        mem = next(l for l in info if l.startswith("MemTotal")).split()[1]
    commit = subprocess.run(["git", "-C", os.path.dirname(os.path.abspath(results)), "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    return (f"{os.cpu_count()} CPUs ({cpu}), {int(mem) / 1048576:.1f} GiB memory, "
            f"Linux {platform.release()}, commit {commit or 'unknown'}")


def benchmark_rows(results):
    """Rows of the Google Benchmark table and of the comparison table, from the JSON files."""
    gb_rows, ratio_rows = [], []
    for path in sorted(glob.glob(os.path.join(results, "*.json"))):
        program = os.path.basename(path)[:-5]
        try:
            with open(path) as source:
                data = json.load(source)
        except ValueError:
            continue
        runs, aggregates = {}, {}
        for b in data.get("benchmarks", []):
            name = b.get("run_name", b["name"])
            if b.get("run_type") == "aggregate":
                aggregates.setdefault(name, {})[b["aggregate_name"]] = b
            else:
                runs.setdefault(name, []).append(b)
        for name in sorted(set(runs) | set(aggregates)):
            if name in runs:
                unit = runs[name][0]["time_unit"]
                median, rng = spread([r["real_time"] for r in runs[name]])
                count = len(runs[name])
                counters = {k: [r[k] for r in runs[name]] for k in runs[name][0]
                            if k.endswith(("_ms", "_over_loop"))}
            else:
                agg = aggregates[name]
                unit = agg["median"]["time_unit"]
                median = fmt(agg["median"]["real_time"])
                rng = f"σ {fmt(agg['stddev']['real_time'])}" if "stddev" in agg else "—"
                count = agg["median"].get("repetitions", "?")
                counters = {}
            gb_rows.append(f"| {program} | {name} | {median} {unit} | {rng} | {count} |")
            for key, values in counters.items():
                m, r = spread(values)
                (ratio_rows if key.endswith("_over_loop") else gb_rows).append(
                    f"| {program} | {name}: {key} | {m} | {r} | {len(values)} |")
        for a, b in RATIOS:
            if a in runs and b in runs:
                by_rep = {r.get("repetition_index", i): r["real_time"] for i, r in enumerate(runs[b])}
                values = [r["real_time"] / by_rep[r.get("repetition_index", i)]
                          for i, r in enumerate(runs[a]) if by_rep.get(r.get("repetition_index", i))]
                if values:
                    m, r = spread(values)
                    ratio_rows.append(f"| {program} | {a} / {b} | {m} | {r} | {len(values)} |")
    return gb_rows, ratio_rows


def process_groups(results):
    """The output files of whole-process programs, grouped by program name."""
    groups = {}
    for path in sorted(glob.glob(os.path.join(results, "*.txt"))):
        base = os.path.basename(path)
        if base == "notes.txt":
            continue
        stem = base.rsplit(".", 2)[0]
        if stem.endswith((".sh", ".py")):
            stem = stem.replace("_", "/", 1)
        groups.setdefault(stem, []).append(path)
    return groups


def process_rows(results):
    """Each output line that holds numbers, every number replaced by its median and range over the
    runs of that program; lines stating a ratio go to the comparison table instead."""
    rows, ratio_rows = [], []
    for program, paths in sorted(process_groups(results).items()):
        templates = {}
        for path in paths:
            with open(path) as output:
                for line in output.read().splitlines():
                    numbers = NUMBER.findall(line)
                    if numbers:
                        templates.setdefault(NUMBER.sub("#", line.strip()), []).append([float(n) for n in numbers])
        for template, samples in templates.items():
            pieces = template.split("#")
            if "ratio" in template.lower():
                # The ratio is the first number after the colon ("... (a / b, 20 s): 0.37 (goal <= 1)");
                # the numbers of the label before it keep their place.
                colon = template.find(": ")
                value = template.count("#", 0, colon) if colon >= 0 and "#" in template[colon:] else 0
                m, r = spread([s[value] for s in samples if value < len(s)])
                label = pieces[0]
                for i, piece in enumerate(pieces[1:]):
                    if i == value:
                        label = label.rstrip(": ")
                    else:
                        label += spread([s[i] for s in samples if i < len(s)])[0]
                    label += piece
                label = label.replace("  ", " ").strip()
                ratio_rows.append(f"| {program} | {label.replace('|', '/')} | {m} | {r} | {len(samples)} |")
                continue
            shown = pieces[0]
            for i, piece in enumerate(pieces[1:]):
                m, r = spread([s[i] for s in samples if i < len(s)])
                shown += (m if r == "—" else f"**{m}** [{r}]") + piece
            rows.append(f"| {program} | {shown.replace('|', '/')} | {len(samples)} |")
    return rows, ratio_rows


def report(results, reps, machine_line):
    gb_rows, ratio_rows = benchmark_rows(results)
    rows, process_ratios = process_rows(results)
    lines = ["# Benchmark results", "", f"Machine: {machine_line}.", "",
             f"Google Benchmark programs: {reps} repetitions, interleaved at random; real time per iteration.",
             "Whole-process programs: each figure is the median over the runs, spread min–max.", ""]
    lines += ["## Comparisons, measured side by side in the same run", "",
              "| program | ratio | median | spread | runs |", "|---|---|---|---|---|"] + ratio_rows + process_ratios + [""]
    lines += ["## Google Benchmark programs", "",
              "| program | benchmark | median | spread | reps |", "|---|---|---|---|---|"] + gb_rows + [""]
    lines += ["## Whole-process programs", "",
              "| program | output (median [min–max]) | runs |", "|---|---|---|"] + rows + [""]
    notes = os.path.join(results, "notes.txt")
    if os.path.exists(notes):
        with open(notes) as source:
            lines += ["## Not measured", ""] + [f"- {l}" for l in source.read().splitlines()] + [""]
    return "\n".join(lines)


def main(argv):
    results, out, reps = argv[1], argv[2], argv[3]
    text = report(results, reps, machine(results))
    with open(out, "w") as target:
        target.write(text)
    print(text)


if __name__ == "__main__":
    main(sys.argv)
