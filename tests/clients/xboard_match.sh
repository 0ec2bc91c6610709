#!/usr/bin/env bash
# Plays through the real XBoard in its no-window match mode: Varnok against Fairy-Max, Varnok
# speaking xboard ("xb") or UCI through polyglot ("uci"). A "match" is two games at 10 s and 0.5 s
# a move, both engines pondering, so that Varnok's clock handling and its ponder hits and misses
# meet the interface; a "short" game is one game of searches to depth 4 on a clock too long to
# run out, a few seconds in all. Passes when the match finishes, no move of Varnok's is refused
# nor does it refuse one, and the saved games parse move by move and ended normally (mate, draw,
# resignation or adjudication). A game the opponent spoiled is played again (play_match). Exit
# status 77 (skipped) when XBoard, Fairy-Max, xvfb-run or, for UCI, polyglot is not installed.
# Usage: xboard_match.sh xb|uci short|match VARNOK PGN_CHECKER
set -u
mode=$1
length=$2

PATH=$PATH:/usr/games
source "$(dirname "$0")/xboard_common.sh"
needed=(xboard fairymax xvfb-run)
[ "$mode" = uci ] && needed+=(polyglot)
require_tools "${needed[@]}"

# XBoard starts the engines in the scratch directory: their paths must not be relative.
engine=$(realpath "$3")
checker=$(realpath "$4")
work=$(mktemp -d)
case $mode in
    xb) first=(-fcp "$engine xb") ;;
    uci) first=(-fcp "$engine" -fUCI -adapterCommand 'polyglot -noini -ec "%fcp" -ed "%fd"') ;;
    *) echo "unknown mode $mode"; exit 2 ;;
esac
# Fairy-Max cannot set up positions, so the games start from the initial position. Draws are
# adjudicated after some moves and hopeless positions once both engines agree on them, to keep
# the games short; a flag that falls ends the game as a forfeit.
case $length in
    short) games=1 seconds=60 play=(-tc 5:00 -searchDepth 4 -adjudicateDrawMoves 12) ;;
    match) games=2 seconds=75 play=(-tc 0:10 -inc 0.5 -adjudicateDrawMoves 30) ;;
    *) echo "unknown length $length"; exit 2 ;;
esac

start=$SECONDS
failed=0
play_match "$checker" "$work" "$games" "$seconds" \
    "${first[@]}" -fd "$work" -scp fairymax -sd "$work" \
    -matchMode true "${play[@]}" -ponderNextMove true \
    -autoCallFlag true -adjudicateLossThreshold -1000
echo "$length ($mode) took $((SECONDS - start)) s"
finish "$work"
