#!/usr/bin/env bash
# Runs every fuzz target for a while: fuzz/run.sh BUILD_DIR SECONDS [JOBS]
# Each target starts from its corpus in BUILD_DIR/fuzz-corpus (kept from run to run), seeded with
# fuzz/seeds, fuzz/regressions and the bundled data the build made. An input that breaks a reader
# lands in BUILD_DIR/fuzz-crashes/TARGET; once the fault is fixed, keep it in fuzz/regressions/TARGET.
set -uo pipefail

# Absolute paths: the fuzzers work in a folder of their own.
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:?seconds per target}
jobs=${3:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
targets=(pcx bmp level_file level_directory settings script net_message net_log wav rendezvous_message match_service)
declare -A bundled=([pcx]='*.pcx' [bmp]='*.bmp' [level_file]='*.lvl' [level_directory]='zarlevel.dat'
                    [settings]='zarvo.ini' [script]='' [net_message]='' [net_log]='' [wav]='*.wav'
                    [rendezvous_message]='' [match_service]='')
# A few kilobytes of PCX runs already make a picture of millions of pixels, and of WAV every
# chunk and format; longer inputs only slow the search down.
declare -A options=([pcx]='-max_len=8192' [wav]='-max_len=8192')
# The settings check writes and syncs a file for every input: keep that in memory.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

run_one() {
    local target=$1
    local corpus=$build/fuzz-corpus/$target crashes=$build/fuzz-crashes/$target
    mkdir -p "$corpus" "$crashes"
    for source in "$here/seeds/$target" "$here/regressions/$target"; do
        [ -d "$source" ] && cp -n "$source"/* "$corpus"/ 2>/dev/null
    done
    if [ -n "${bundled[$target]}" ]; then
        # shellcheck disable=SC2086
        cp -n "$build"/data/${bundled[$target]} "$corpus"/ 2>/dev/null
    fi
    # shellcheck disable=SC2086
    "$build/fuzz/fuzz_$target" ${options[$target]:-} -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -dict="$here/dictionaries/$target.dict" -artifact_prefix="$crashes/" \
        "$corpus" >"$build/fuzz-$target.log" 2>&1
    echo $? >"$build/fuzz-$target.status"
}

mkdir -p "$build/fuzz-corpus" "$build/fuzz-crashes"
running=0
for target in "${targets[@]}"; do
    if [ ! -x "$build/fuzz/fuzz_$target" ]; then
        echo "fuzz: $build/fuzz/fuzz_$target is not built" >&2
        exit 1
    fi
    rm -f "$build/fuzz-$target.status"
    run_one "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done

failed=0
printf '%-16s %14s %8s  %s\n' target executions corpus result
wait
for target in "${targets[@]}"; do
    status=$(cat "$build/fuzz-$target.status" 2>/dev/null || echo 1)
    log=$build/fuzz-$target.log
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    corpus_size=$(find "$build/fuzz-corpus/$target" -type f | wc -l)
    if [ "$status" -eq 0 ]; then
        result=clean
    else
        result="FAILED (exit $status): see $log"
        failed=1
    fi
    printf '%-16s %14s %8s  %s\n' "$target" "${executions:-?}" "$corpus_size" "$result"
done
if [ "$failed" -ne 0 ]; then
    echo "fuzz: inputs that broke a reader are in $build/fuzz-crashes/" >&2
    exit 1
fi
