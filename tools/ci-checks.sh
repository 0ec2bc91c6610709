#!/usr/bin/env bash
# The checks that CI runs besides the release suite: the include floors, the formatting, the
# sanitizer build's suite, and the debug build's bench against the release build's (the two must
# search exactly the same tree). Expects the release build in build/ (make test has made it).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# Depth of the debug-against-release bench: the debug build checks every make and unmake, so the
# full depth would take too long there; any difference in the search shows at this depth too.
BENCH_DEPTH=${BENCH_DEPTH:-6}

echo "== include floors"
tools/check-layers.sh

echo "== formatting"
git ls-files -z -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'tools/*.cpp' 'bench/*.h' \
    'bench/*.cpp' | xargs -0 clang-format --dry-run --Werror

echo "== sanitizer suite"
make debug-test JOBS="$JOBS"

echo "== bench at depth $BENCH_DEPTH, debug against release"
release=$(build/varnok-tool bench "$BENCH_DEPTH" | sed -n 's/^Nodes: //p')
debug=$(build-debug/varnok-tool bench "$BENCH_DEPTH" | sed -n 's/^Nodes: //p')
echo "release $release, debug $debug"
if [ -z "$release" ] || [ "$release" != "$debug" ]; then
    echo "the debug and release builds search different trees" >&2
    exit 1
fi
