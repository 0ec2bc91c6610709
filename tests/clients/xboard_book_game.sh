#!/usr/bin/env bash
# One game through the real XBoard in its no-window match mode, Varnok (xboard protocol, playing
# White) against Fairy-Max, with an opening book built by `varnok makebook` from the test games
# and switched on in varnok.cfg. Passes when the book was built, the game finished, no move was
# refused, and Varnok's first move came from the book: announced with no thinking output before
# it although XBoard asked for thinking output. Exit status 77 (skipped) when XBoard, Fairy-Max or
# xvfb-run is not installed.
# Usage: xboard_book_game.sh VARNOK PGN_CHECKER GAMES_PGN
set -u

PATH=$PATH:/usr/games
source "$(dirname "$0")/xboard_common.sh"
require_tools xboard fairymax xvfb-run

engine=$(realpath "$1")
checker=$(realpath "$2")
work=$(mktemp -d)
cp "$3" "$work/source.pgn"
(cd "$work" && "$engine" makebook source.pgn >makebook.out)
status=$?
if [ "$status" -ne 0 ] || ! grep -q "Book completed 200 games added" "$work/makebook.out" ||
    [ ! -s "$work/opening.dat" ]; then
    echo "FAIL: makebook (status $status)"
    cat "$work/makebook.out"
    exit 1
fi
printf 'USEBOOK=ON\n' >"$work/varnok.cfg"

# Searches to depth 4 on a clock too long to run out: the book is what is tested here, the clocks
# in the matches. The game is adjudicated a draw after 30 moves, long after the book ends.
start=$SECONDS
failed=0
play_match "$checker" "$work" 1 90 \
    -fcp "$engine xb" -fd "$work" -scp fairymax -sd "$work" \
    -matchMode true -tc 5:00 -searchDepth 4 -ponderNextMove true -showThinking true \
    -autoCallFlag true -adjudicateDrawMoves 30 -adjudicateLossThreshold -1000
echo "game took $((SECONDS - start)) s"
[ "$failed" -eq 0 ] || finish "$work"

# Varnok's output: XBoard logs each engine line as "<first : text". Thinking output later in the
# game shows that it was asked for, so its absence before the first move means something.
output=$(sed -n 's/^[0-9]* *<first *: //p' "$work/debug-1.log")
first=$(printf '%s\n' "$output" | sed -n '1,/^move /p')
thinking='^ *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+'
if ! printf '%s\n' "$output" | grep -Eq "$thinking"; then
    echo "FAIL: no thinking output in the whole game"
    failed=1
fi
if ! printf '%s\n' "$first" | tail -n 1 | grep -Eq '^move (g2g3|c2c4|e2e4|d2d4|g1f3)$'; then
    echo "FAIL: the first move is not one of the book's"
    failed=1
fi
if printf '%s\n' "$first" | grep -Eq "$thinking"; then
    echo "FAIL: thinking output before the book move"
    failed=1
fi
echo "Varnok's output up to its first move:"
printf '%s\n' "$first"
echo "Varnok's moves and thinking lines: $(printf '%s\n' "$output" | grep -c '^move ') moves," \
    "$(printf '%s\n' "$output" | grep -Ec "$thinking") thinking lines; its first three moves with" \
    "the thinking lines before each:"
printf '%s\n' "$output" | grep -E "^move |$thinking" | awk '/^move /{print "  " $0 " after " n + 0 " thinking lines"; n=0; if (++m == 3) exit; next} {n++}' 
finish "$work"
