#!/usr/bin/env bash
# One game through the real XBoard in its no-window match mode, Varnok (xboard protocol, playing
# White) against Fairy-Max, with a Polyglot book named in varnok.cfg and switched on: Debian's
# book.bin where it is installed, else the book Polyglot builds from the test games. Passes when
# the game finished, no move was refused, and Varnok's first move came from the book: announced
# with no thinking output before it although XBoard asked for thinking output. Pondering is off,
# so that every thinking line belongs to the engine's own move and the moves before the first of
# them are the ones the book gave. Exit status 77 (skipped) when XBoard, Fairy-Max or xvfb-run is
# not installed.
# Usage: xboard_polyglot_game.sh VARNOK PGN_CHECKER TEST_DATA_DIR
set -u

PATH=$PATH:/usr/games
source "$(dirname "$0")/xboard_common.sh"
require_tools xboard fairymax xvfb-run

engine=$(realpath "$1")
checker=$(realpath "$2")
book=/usr/share/games/gnuchess/book.bin
# The moves each book has for the starting position.
book_moves='e2e4|d2d4|g1f3|c2c4|g2g3|b2b3|f2f4|b1c3|b2b4|e2e3|d2d3|g2g4|a2a3'
if [ ! -f "$book" ]; then
    book=$(realpath "$3/games-polyglot.bin")
    book_moves='g2g3|e2e4|c2c4|d2d4|g1f3'
fi
work=$(mktemp -d)
printf 'USEBOOK=ON\nBOOKFILE=%s\n' "$book" >"$work/varnok.cfg"
echo "book: $book"

# Searches to depth 4 on a clock too long to run out: the book is what is tested here, the clocks
# in the matches. The game is adjudicated a draw after 30 moves, long after the book ends.
start=$SECONDS
failed=0
play_match "$checker" "$work" 1 90 \
    -fcp "$engine xb" -fd "$work" -scp fairymax -sd "$work" \
    -matchMode true -tc 5:00 -searchDepth 4 -ponderNextMove false -showThinking true \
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
if ! printf '%s\n' "$first" | tail -n 1 | grep -Eq "^move ($book_moves)$"; then
    echo "FAIL: the first move is not one of the book's"
    failed=1
fi
if printf '%s\n' "$first" | grep -Eq "$thinking|tellusererror"; then
    echo "FAIL: thinking output or a complaint before the book move"
    failed=1
fi
echo "Varnok's output up to its first move:"
printf '%s\n' "$first"
book_run=$(printf '%s\n' "$output" | grep -E "^move |$thinking" |
    awk '/^move /{n++; next} {exit} END{print n + 0}')
echo "Varnok's moves before its first thinking line (from the book): $book_run;" \
    "in all $(printf '%s\n' "$output" | grep -c '^move ') moves," \
    "$(printf '%s\n' "$output" | grep -Ec "$thinking") thinking lines"
echo "The game:"
grep -v '^\[' "$work/games.pgn" | head -n 8
finish "$work"
