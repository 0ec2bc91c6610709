#!/usr/bin/env bash
# XBoard reads the games Varnok's save command writes: a long game from the test data, loaded and
# saved again, and a game from a set-up position with Black to move. XBoard, in its no-window
# match mode, loads each game as the start of a short Varnok-Varnok game; the test passes when
# every saved move was accepted and replayed: the game XBoard saves afterwards begins with the same
# moves, and its debug log names no illegal move and no bad position. Exit status 77 (skipped)
# when XBoard or xvfb-run is not installed.
# Usage: xboard_load.sh VARNOK TEST_DATA
set -u
PATH=$PATH:/usr/games
source "$(dirname "$0")/xboard_common.sh"
require_tools xboard xvfb-run perl

engine=$(realpath "$1")
data=$(realpath "$2")
work=$(mktemp -d)

# The games, written by the engine itself.
printf '%s\n' xboard new force "load $data/games.pgn" "save $work/saved.pgn" \
    "setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1" Kd7 e4 Ke6 "save $work/saved.pgn" quit |
    (cd "$work" && "$engine" xb >/dev/null)

# The move words of a PGN text: no tags, comments, move numbers or results.
moves() {
    perl -0777 -ne 's/\[[^\]]*\]//g; s/\{[^}]*\}//g; s/\d+\.(\.\.)?//g;
        print join(" ", grep { !m{^(1-0|0-1|1/2-1/2|\*)$} } split), "\n"' "$@"
}

failed=0
for index in 1 2; do
    game=$(perl -0777 -ne '@g = split /(?=^\[Event )/m; print $g['"$index"' - 1]' "$work/saved.pgn")
    expected=$(printf '%s' "$game" | moves)
    rm -f "$work/out.pgn" "$work/debug.log"
    run_xboard 90 "$work" \
        -fcp "$engine xb" -fd "$work" -scp "$engine xb" -sd "$work" \
        -matchMode true -matchGames 1 -tc 5:00 -searchDepth 4 -adjudicateDrawMoves 5 \
        -loadGameFile "$work/saved.pgn" -loadGameIndex "$index" \
        -saveGameFile "$work/out.pgn" -debug -nameOfDebugFile "$work/debug.log"

    played=$(moves "$work/out.pgn" 2>/dev/null)
    if [ -z "$expected" ] || [ "${played#"$expected"}" = "$played" ]; then
        echo "FAIL: game $index: XBoard did not replay the saved moves"
        echo "saved:  $expected"
        echo "XBoard: $played"
        failed=1
    fi
    if grep -i -E "illegal|bad fen|error" "$work/debug.log"; then
        echo "FAIL: game $index: XBoard complained"
        failed=1
    fi
    echo "game $index: $(printf '%s' "$expected" | wc -w) saved moves replayed by XBoard"
done
if [ "$failed" -ne 0 ]; then
    echo "--- the files are kept in $work"
    exit 1
fi
rm -rf "$work"
