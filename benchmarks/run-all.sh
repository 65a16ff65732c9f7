#!/usr/bin/env bash
# Runs every benchmark of the project on a Release build and writes a Markdown table of the
# results (see benchmarks/README.md).
# Usage: benchmarks/run-all.sh [--reps N] [--seconds S] [--skip NAME]... [--out FILE]
#   --reps N      repetitions of each Google Benchmark and each quick whole-process program (5)
#   --seconds S   length of the real-pace CPU comparisons against arecord and aplay (20)
#   --skip NAME   leave out one program or script (by target or file name); may repeat
#   --out FILE    where the table goes (default build-bench/benchmarks.md)
#   --table-only  write the table again from the results of the last run
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
reps=5
seconds=20
out=""
# Driven by their folder's comparison scripts, never on their own.
skip=" tonvale-record bench_playback_cpu "
table_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --reps) reps=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --skip) skip+="$2 "; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --table-only) table_only=1; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
out=${out:-$build/benchmarks.md}
results="$build/results"
if [ "$table_only" = 0 ]; then
rm -rf "$results"
mkdir -p "$results/scratch"

# Every add_executable of benchmarks/*/CMakeLists.txt, with its first source file.
declare -A source_of
targets=()
for list in "$root"/benchmarks/*/CMakeLists.txt; do
  dir=$(dirname "$list")
  while read -r name src; do
    source_of[$name]="$dir/$src"
    targets+=("$name")
  done < <(sed -n 's/^[[:space:]]*add_executable(\([^ )]*\) \([^ )]*\).*/\1 \2/p' "$list")
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTONVALE_SANITIZE=OFF -DTONVALE_TESTS=OFF \
  >"$results/configure.log" 2>&1 || { cat "$results/configure.log"; exit 1; }
# A folder that does not build (someone's change in progress) must not stop the others.
# The program itself too: the hot-key latency script drives it.
ninja -C "$build" -k 0 tonvale "${targets[@]}" >"$results/build.log" 2>&1 || echo "some benchmarks did not build; see $results/build.log" >&2

# The services some benchmarks need, private to this run, as scripts/test.sh starts them.
services="$results/services"
mkdir -p "$services/pulse"
xvfb_pid="" pulse_pid=""
cleanup() {
  for pid in $pulse_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$results/scratch"
}
trap cleanup EXIT
exec 3< <(Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1024x768x24 2>"$services/xvfb.log")
xvfb_pid=$!
display=""
read -r -t 20 display <&3 || echo "Xvfb did not start; the hot-key benchmark will say so" >&2
[ -n "$display" ] && export TONVALE_TEST_DISPLAY=":$display"
HOME="$services/pulse" XDG_RUNTIME_DIR="$services/pulse" pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$services/pulse/pa.sock" \
  -L "module-null-sink sink_name=testsink rate=44100 channels=2" \
  -L "module-null-source source_name=testsrc rate=44100 channels=2 max_latency_msec=20" \
  >"$services/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do [ -S "$services/pulse/pa.sock" ] && break; sleep 0.05; done
cat >"$services/asound.conf" <<CONF
pcm.default { type pulse }
CONF
# Playback ends on time only while someone reads the sink's monitor.
PULSE_SERVER="unix:$services/pulse/pa.sock" parec -d testsink.monitor --latency-msec=20 >/dev/null 2>&1 &
monitor_pid=$!
pulse_pid="$monitor_pid $pulse_pid"
export QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME="$results/scratch/cache"

skipped() { [[ "$skip" == *" $1 "* ]]; }
note() { echo "$*" >>"$results/notes.txt"; echo "$*" >&2; }

# Whole-process programs: how to call each, and how many times.
run_program() {
  local name=$1 bin="$build/bin/$1" times=$reps
  local -a args=() env=()
  case "$name" in
    mci_save_large) args=("$results/scratch"); times=1 ;;
    schedule_long_recording) args=("$results/scratch"); times=1 ;;
  esac
  for i in $(seq "$times"); do
    echo "== $name ($i/$times)" >&2
    env "${env[@]}" timeout 1800 "$bin" "${args[@]}" >"$results/$name.$i.txt" 2>"$results/$name.$i.err" \
      || note "$name run $i failed: $(tail -1 "$results/$name.$i.err")"
  done
}

for name in "${targets[@]}"; do
  skipped "$name" && continue
  if [ ! -x "$build/bin/$name" ]; then note "$name: not built"; continue; fi
  if grep -q 'benchmark/benchmark.h' "${source_of[$name]}"; then
    echo "== $name" >&2
    "$build/bin/$name" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
      --benchmark_out="$results/$name.json" --benchmark_out_format=json >"$results/$name.log" 2>&1 \
      || note "$name failed: $(tail -1 "$results/$name.log")"
  else
    run_program "$name"
  fi
done

# Comparison scripts take the build folder and, where they have one, a length in seconds (the
# hot-key latency script takes its own count of presses instead). Several folders have a
# compare_cpu.sh, so each is named by its folder too: mci/compare_cpu.sh.
for script in "$root"/benchmarks/*/*.sh; do
  file=$(basename "$script")
  name="$(basename "$(dirname "$script")")/$file"
  skipped "$name" && continue
  skipped "$file" && continue
  stem=${name//\//_}
  extra=("$seconds")
  [ "$file" = hotkey_latency.sh ] && extra=()
  for i in 1 2 3; do
    echo "== $name ($i/3)" >&2
    bash "$script" "$build" "${extra[@]}" >"$results/$stem.$i.txt" 2>"$results/$stem.$i.err" \
      || note "$name run $i failed: $(tail -1 "$results/$stem.$i.err")"
  done
done

fi

python3 - "$results" "$out" "$reps" <<'PY'
import glob, json, os, platform, re, statistics, subprocess, sys

results, out, reps = sys.argv[1], sys.argv[2], sys.argv[3]
# Pairs timed in the same program, whose ratio is reported per repetition.
RATIOS = [("FiveBlits", "PixelLoop"), ("DecodeAndPaint", "PaintOnly")]

def fmt(x):
    return f"{x:.3g}" if abs(x) < 1000 else f"{x:.0f}"

def spread(values):
    values = sorted(values)
    median = statistics.median(values)
    if len(values) == 1 or values[0] == values[-1]:
        return fmt(median), "—"
    return fmt(median), f"{fmt(values[0])}–{fmt(values[-1])}"

def machine():
    cpu = "unknown"
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip(); break
    mem = next(l for l in open("/proc/meminfo") if l.startswith("MemTotal")).split()[1]
    commit = subprocess.run(["git", "-C", os.path.dirname(results), "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    return (f"{os.cpu_count()} CPUs ({cpu}), {int(mem) / 1048576:.1f} GiB memory, "
            f"Linux {platform.release()}, commit {commit or 'unknown'}")

lines = ["# Benchmark results", "", f"Machine: {machine()}.", "",
         f"Google Benchmark programs: {reps} repetitions, interleaved at random; real time per iteration.",
         "Whole-process programs: each figure is the median over the runs, spread min–max.", ""]

gb_rows, ratio_rows = [], []
for path in sorted(glob.glob(os.path.join(results, "*.json"))):
    program = os.path.basename(path)[:-5]
    try:
        data = json.load(open(path))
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

# Whole-process output: each line that holds numbers, every number replaced by its median and
# range over the runs of that program; lines stating a ratio also go to the comparison table.
number = re.compile(r"-?\d+(?:\.\d+)?")
process_rows = []
groups = {}
for path in sorted(glob.glob(os.path.join(results, "*.txt"))):
    base = os.path.basename(path)
    if base == "notes.txt":
        continue
    stem = base.rsplit(".", 2)[0]
    if stem.endswith(".sh"):
        stem = stem.replace("_", "/", 1)
    groups.setdefault(stem, []).append(path)
for program, paths in sorted(groups.items()):
    texts = [open(p).read().splitlines() for p in paths]
    templates = {}
    for text in texts:
        for line in text:
            numbers = number.findall(line)
            if numbers:
                templates.setdefault(number.sub("#", line.strip()), []).append([float(n) for n in numbers])
    for template, samples in templates.items():
        pieces = template.split("#")
        if "ratio" in template.lower():
            m, r = spread([s[0] for s in samples])
            label = pieces[0].rstrip(": ")
            for i, piece in enumerate(pieces[1:]):
                label += ("" if i == 0 else spread([s[i] for s in samples if i < len(s)])[0]) + piece
            label = label.replace("  ", " ")
            ratio_rows.append(f"| {program} | {label.replace('|', '/')} | {m} | {r} | {len(samples)} |")
            continue
        shown = pieces[0]
        for i, piece in enumerate(pieces[1:]):
            m, r = spread([s[i] for s in samples if i < len(s)])
            shown += (m if r == "—" else f"**{m}** [{r}]") + piece
        process_rows.append(f"| {program} | {shown.replace('|', '/')} | {len(samples)} |")

lines += ["## Comparisons, measured side by side in the same run", "",
          "| program | ratio | median | spread | runs |", "|---|---|---|---|---|"] + ratio_rows + [""]
lines += ["## Google Benchmark programs", "",
          "| program | benchmark | median | spread | reps |", "|---|---|---|---|---|"] + gb_rows + [""]
lines += ["## Whole-process programs", "",
          "| program | output (median [min–max]) | runs |", "|---|---|---|"] + process_rows + [""]
notes = os.path.join(results, "notes.txt")
if os.path.exists(notes):
    lines += ["## Not measured", ""] + [f"- {l}" for l in open(notes).read().splitlines()] + [""]
open(out, "w").write("\n".join(lines))
print("\n".join(lines))
PY
