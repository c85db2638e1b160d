#!/usr/bin/env bash
# Runs every benchmark program of a build and writes the short report BUILD/bench/report.md: the
# machine, then every figure beside its baseline and its budget. Each program's whole output is
# kept beside it as BUILD/bench/<program>.log.
#   bench/report.sh [BUILD]      (default: build)
#   RVX_BENCH_REPETITIONS=N      repetitions of each timed benchmark (default 9)
#   RVX_BENCH_WINDOW_SECONDS=S   the CPU measurement's window (default 10)
set -euo pipefail

build=${1:-build}
repetitions=${RVX_BENCH_REPETITIONS:-9}
out="$(cd "$build" && pwd)/bench"
report="$out/report.md"
shopt -s nullglob
programs=()
for candidate in "$out"/bench_*; do
  case "$candidate" in *.log) continue ;; esac
  [ -f "$candidate" ] && [ -x "$candidate" ] && programs+=("$candidate")
done
if [ ${#programs[@]} -eq 0 ]; then
  echo "bench: no benchmark programs in $out (is libbenchmark-dev installed?)" >&2
  exit 1
fi

cpu_model=$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)
commit=$(git -C "$(dirname "$0")" describe --always --dirty 2>/dev/null || echo unknown)
{
  echo "# Benchmark report"
  echo
  echo "- when: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $commit"
  echo "- machine: ${cpu_model:-unknown CPU}, $(nproc) CPUs, $(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo) memory, $(uname -sr)"
  echo "- load average at the start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
  echo "- timed benchmarks: $repetitions repetitions each, interleaved at random, CPU time per iteration;"
  echo "  the CPU and memory runs: 3 each. Values are medians, the minimum beside them. A ratio is the"
  echo "  minimum over the baseline's minimum (the medians' ratio beside it) and its budget is judged on"
  echo "  it; a budget on a value is judged on the median."
  echo
  echo "| figure | value | baseline | ratio | budget | verdict |"
  echo "| --- | --- | --- | --- | --- | --- |"
} > "$report"

status=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  echo "== $name"
  if RVX_BENCH_REPORT="$report" "$program" --benchmark_repetitions="$repetitions" \
      --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 > "$out/$name.log" 2>&1; then
    sed -n '/^Figures/,$p' "$out/$name.log"
  else
    echo "$name failed; see $out/$name.log"
    echo "| $name | failed, see $name.log | | | | |" >> "$report"
    status=1
  fi
done
printf '\n- load average at the end: %s\n' "$(cut -d ' ' -f 1-3 /proc/loadavg)" >> "$report"

echo
cat "$report"
exit $status
