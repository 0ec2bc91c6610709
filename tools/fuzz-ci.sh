#!/usr/bin/env bash
# Builds the fuzz targets (`make fuzz`) and runs each one for a fixed time, starting from its
# seed corpus (tests/fuzz/corpus/<harness>/) and its kept findings (tests/fuzz/regressions/
# <harness>/). Any crash, hang, leak or sanitizer report fails the run; the input that caused it
# is left in build-fuzz/findings/<harness>/. Mend the fault, then keep the input under
# tests/fuzz/regressions/<harness>/, where the ordinary test suite replays it.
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

failed=0
printf '%-16s %10s %8s %s\n' harness executions seconds result
for harness in "${harnesses[@]}"; do
    binary=$build/tests/fuzz/fuzz-$harness
    corpus=$build/corpus/$harness
    findings=$build/findings/$harness
    mkdir -p "$corpus" "$findings"
    inputs=("$corpus")
    for kept in tests/fuzz/corpus/"$harness" tests/fuzz/regressions/"$harness"; do
        [ -d "$kept" ] && inputs+=("$kept")
    done
    dict=()
    [ -f tests/fuzz/dict/"$harness".dict ] && dict=(-dict=tests/fuzz/dict/"$harness".dict)
    log=$build/fuzz-$harness.log
    start=$SECONDS
    # A session input whose search does not end within the timeout counts as a hang.
    "$binary" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" "${inputs[@]}" \
        >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        result=ok
    else
        result="FINDING (see $log and $findings)"
        failed=1
    fi
    printf '%-16s %10s %8s %s\n' "$harness" "${runs:-?}" "$((SECONDS - start))" "$result"
done
exit "$failed"
