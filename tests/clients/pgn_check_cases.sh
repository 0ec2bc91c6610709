#!/usr/bin/env bash
# The game checker's verdicts, on games written as XBoard and polyglot save them: which ends are
# Varnok's faults (the test fails), which the opponent's (the game is played again), and which are
# normal. The words of each end are the ones XBoard and polyglot wrote when a peer or Varnok was
# made to lose on time, move illegally, refuse a move, die or stall.
# Usage: pgn_check_cases.sh PGN_CHECKER
set -u
checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# game WHITE BLACK RESULT MOVETEXT: one game in PGN.
game() {
    printf '[Event "case"]\n[White "%s"]\n[Black "%s"]\n[Result "%s"]\n\n%s\n\n' "$@"
}
V=Varnok_3.05
F="Fairy-Max 5.0b"
failed=0
# expect NAME STATUS REPLAY GAMES PGN: the checker's exit status (0 well, 1 Varnok's fault, 3 the
# opponent's) and its list of games to play again.
expect() {
    local name=$1 status=$2 replay=$3 games=$4 actual
    printf '%s' "$5" >"$work/games.pgn"
    "$checker" "$work/games.pgn" "$games" >"$work/out.txt"
    actual=$?
    local listed
    listed=$(sed -n 's/^replay: *//p' "$work/out.txt")
    if [ "$actual" -ne "$status" ] || [ "$listed" != "$replay" ]; then
        echo "FAIL: $name: status $actual, replay '$listed'; expected $status, '$replay'"
        sed 's/^/    /' "$work/out.txt"
        failed=1
    fi
}

opening='1. e4 {+0.10/4} e5 {-0.05/4} 2. Nf3 {+0.20/4}'
# Black is to move after the opening, White after it and one more move.
expect "a draw adjudicated" 0 "" 1 "$(game "$V" "$F" 1/2-1/2 "$opening Nc6 {Xboard adjudication: long game} 1/2-1/2")"
expect "a resignation" 0 "" 1 "$(game "$F" "$V" 0-1 "$opening {White resigns} 0-1")"
expect "a checkmate" 0 "" 1 "$(game "$V" "$F" 1-0 '1. e4 f6 2. d4 g5 3. Qh5# {White mates} 1-0')"
expect "a mate that is none" 1 "" 1 "$(game "$V" "$F" 1-0 "$opening {Xboard adjudication: Checkmate} 1-0")"
expect "the opponent loses on time" 3 1 1 "$(game "$V" "$F" 1-0 "$opening {White wins on time} 1-0")"
expect "Varnok loses on time" 1 "" 1 "$(game "$F" "$V" 1-0 "$opening {White wins on time} 1-0")"
expect "Varnok against itself" 1 "" 1 "$(game "$V" "$V" 1-0 "$opening {White wins on time} 1-0")"
expect "the opponent moves illegally" 3 1 1 "$(game "$V" "$F" 1-0 \
    "$opening {Xboard: Forfeit due to invalid move: a1a5 (a1a5 via \`0, \`0) res=24} 1-0")"
expect "Varnok moves illegally" 1 "" 1 "$(game "$V" "$F" 0-1 \
    "$opening Nc6 {Xboard: Forfeit due to invalid move: a1a5 (a1a5 via \`0, \`0) res=24} 0-1")"
expect "polyglot resigns for the opponent" 3 1 1 "$(game "$V" "$F" 1-0 \
    "$opening {polyglot: resign (illegal engine move by black: a1a5)} 1-0")"
expect "polyglot resigns for Varnok" 1 "" 1 "$(game "$V" "$F" 0-1 \
    "1. Nc3 {+0.00/4} Nc6 {+0.05/4} {polyglot: resign (illegal engine move by white: a1a5)} 0-1")"
expect "the opponent refuses a move" 3 1 1 "$(game "$V" "$F" 1-0 "$opening {False illegal-move claim} 1-0")"
expect "Varnok refuses a move" 1 "" 1 "$(game "$V" "$F" 0-1 "$opening Nc6 {False illegal-move claim} 0-1")"
expect "the opponent dies" 3 1 1 "$(game "$V" "$F" 1-0 \
    "$opening {Error: second chess program (fairymax) exited unexpectedly} 1-0")"
expect "Varnok dies" 1 "" 1 "$(game "$V" "$F" 0-1 \
    "$opening Nc6 {Error: first chess program (/usr/bin/varnok xb) exited unexpectedly} 0-1")"
expect "cut while the opponent was to move" 3 1 1 "$(game "$V" "$F" '*' \
    "$opening {xboard exit (Clocks: 299, 211)} *")"
expect "cut while Varnok was to move" 1 "" 1 "$(game "$F" "$V" '*' \
    "$opening {xboard exit (Clocks: 213, 299)} *")"
expect "a game the opponent spoiled and the one it left" 3 "1 2" 2 "$(game "$V" "$F" 1-0 \
    "$opening {White wins on time} 1-0")"
expect "a match cut after a game that ended well" 1 "" 2 "$(game "$V" "$F" 1/2-1/2 \
    "$opening Nc6 {Xboard adjudication: long game} 1/2-1/2")"
expect "one game well, one spoiled" 3 2 2 "$(game "$V" "$F" 1/2-1/2 \
    "$opening Nc6 {Xboard adjudication: long game} 1/2-1/2")
$(game "$F" "$V" 0-1 "$opening {Black wins on time} 0-1")"
[ "$failed" -eq 0 ] && echo "every verdict as expected"
exit "$failed"
