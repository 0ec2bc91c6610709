#!/usr/bin/env bash
# Builds the fuzz targets (`make fuzz`) and runs each one for a fixed time, as many side by side
# as there are cores (JOBS), starting from its seed corpus (tests/fuzz/corpus/<harness>/) and its
# kept findings (tests/fuzz/regressions/<harness>/). Any crash, hang, leak or sanitizer report
# fails the run; the input that caused it is left in build-fuzz/findings/<harness>/. Mend the
# fault, then keep the input under tests/fuzz/regressions/<harness>/, where the ordinary test
# suite replays it.
# The words of each input format are in tests/fuzz/dict/<harness>.dict.
# Usage: tools/fuzz-ci.sh [SECONDS_PER_HARNESS [HARNESS...]]    (default: 60 s, every harness)
set -u
cd "$(dirname "$0")/.." || exit 2
seconds=${1:-60}
[ $# -gt 0 ] && shift
build=${BUILD_FUZZ:-build-fuzz}

buildlog=$(mktemp)
if ! make fuzz BUILD="${build%-fuzz}" JOBS="${JOBS:-2}" >"$buildlog" 2>&1; then
    echo "fuzz-ci: make fuzz failed"
    tail -n 40 "$buildlog"
    rm -f "$buildlog"
    exit 1
fi
rm -f "$buildlog"

if [ $# -gt 0 ]; then
    harnesses=("$@")
else
    harnesses=()
    for binary in "$build"/tests/fuzz/fuzz-*; do harnesses+=("${binary##*/fuzz-}"); done
fi

# fuzz_one HARNESS: runs one harness for its time and writes its line of the table to
# $build/fuzz-HARNESS.result; the exit status says whether it found nothing.
fuzz_one() {
    local harness=$1
    local binary=$build/tests/fuzz/fuzz-$harness
    local corpus=$build/corpus/$harness
    local findings=$build/findings/$harness
    mkdir -p "$corpus" "$findings"
    local inputs=("$corpus") dict=() kept
    for kept in tests/fuzz/corpus/"$harness" tests/fuzz/regressions/"$harness"; do
        [ -d "$kept" ] && inputs+=("$kept")
    done
    [ -f tests/fuzz/dict/"$harness".dict ] && dict=(-dict=tests/fuzz/dict/"$harness".dict)
    local log=$build/fuzz-$harness.log start=$SECONDS status runs result
    # A session input whose search does not end within the timeout counts as a hang.
    "$binary" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" "${inputs[@]}" \
        >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then result=ok; else result="FINDING (see $log and $findings)"; fi
    printf '%-16s %10s %8s %s\n' "$harness" "${runs:-?}" "$((SECONDS - start))" "$result" \
        >"$build/fuzz-$harness.result"
    return "$status"
}

# Each harness is single-threaded: as many run side by side as there are cores, so that each
# still gets a whole core for its time.
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
running=0
for harness in "${harnesses[@]}"; do
    rm -f "$build/fuzz-$harness.result"
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    fuzz_one "$harness" &
    running=$((running + 1))
done
wait

failed=0
printf '%-16s %10s %8s %s\n' harness executions seconds result
for harness in "${harnesses[@]}"; do
    if [ -f "$build/fuzz-$harness.result" ]; then
        cat "$build/fuzz-$harness.result"
        grep -q ' ok$' "$build/fuzz-$harness.result" || failed=1
    else
        echo "$harness: no result"
        failed=1
    fi
done
exit "$failed"
