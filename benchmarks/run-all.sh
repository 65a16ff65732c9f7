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
# Driven by their folder's comparison scripts or benchmark programs, never on their own.
skip=" tonvale-record bench_playback_cpu mainwindow_hello_window "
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

# The tests are configured (not built) for the test-only program, which the hot-key latency
# script and the whole-program comparison drive.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTONVALE_SANITIZE=OFF -DTONVALE_TESTS=ON \
  >"$results/configure.log" 2>&1 || { cat "$results/configure.log"; exit 1; }
# One benchmark that fails to build must not stop the others from building and running.
ninja -C "$build" -k 0 tonvale tonvale-testable "${targets[@]}" >"$results/build.log" 2>&1 || echo "some benchmarks did not build; see $results/build.log" >&2

# The services some benchmarks need, private to this run, as scripts/test.sh starts them.
services="$results/services"
mkdir -p "$services"
source "$root/scripts/services.sh"
cleanup() {
  stop_services
  rm -rf "$results/scratch"
}
trap cleanup EXIT
start_xvfb "$services" >&2 || echo "Xvfb did not start; the hot-key benchmark will say so" >&2
start_pulseaudio "$services" >&2 || echo "PulseAudio did not start; the sound benchmarks will say so" >&2
cat >"$services/asound.conf" <<CONF
pcm.default { type pulse }
CONF
# Playback ends on time only while someone reads the sink's monitor.
PULSE_SERVER="unix:$services/pulse/pa.sock" parec -d testsink.monitor --latency-msec=20 >/dev/null 2>&1 &
service_pids+=("$!")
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

python3 "$root/benchmarks/report.py" "$results" "$out" "$reps"
