#!/usr/bin/env bash
# Book building speed, side by side: `varnok makebook` and Polyglot's own builder on the same PGN
# file of random legal games (nearly every position new, so the table limit is reached), and on
# the test games repeated. Prints the CPU and wall-clock times of each. Not a test.
# Usage: tools/book_speed.sh [BUILD_DIRECTORY [GAMES]]
set -eu
build=$(realpath "${1:-build}")
games=${2:-14000}
polyglot=$(command -v polyglot || echo /usr/games/polyglot)
[ -x "$polyglot" ] || { echo "polyglot is not installed"; exit 1; }
data=$(realpath "$(dirname "$0")/../tests/data/games.pgn")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$build/varnok-tool" randomgames "$games" 40 1 random.pgn
for i in $(seq $(((games + 199) / 200))); do cat "$data"; echo; done >repeated.pgn

measure() {  # label, command...
    local label=$1
    shift
    /usr/bin/time -f "%U %S %e" -o time.txt "$@" >/dev/null 2>&1
    read -r user system wall <time.txt
    printf '  %-10s cpu %6.2f s  wall %6.2f s\n' "$label" "$(echo "$user + $system" | bc)" "$wall"
}

for pgn in random.pgn repeated.pgn; do
    count=$(grep -c '^\[Result' "$pgn")
    echo "$pgn: $count games, $(du -k "$pgn" | cut -f1) KB"
    for run in 1 2 3; do
        measure varnok "$build/varnok" makebook "$pgn"
        measure polyglot "$polyglot" make-book -pgn "$pgn" -bin out.bin -max-ply 20 -min-game 1
    done
    echo "  books: opening.dat $(($(stat -c %s opening.dat) / 24)) positions," \
        "out.bin $(($(stat -c %s out.bin) / 16)) entries"
done
