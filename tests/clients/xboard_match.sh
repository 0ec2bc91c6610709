#!/usr/bin/env bash
# Plays a short match through the real XBoard in its no-window match mode: Varnok against
# Fairy-Max, Varnok speaking xboard ("xb") or UCI through polyglot ("uci"). Passes when the match
# finishes, no move is refused as illegal and the saved games parse move by move and ended
# normally (mate, draw or adjudication; no forfeit, no crash). Exit status 77 (skipped) when
# XBoard, Fairy-Max, xvfb-run or, for UCI, polyglot is not installed.
# Usage: xboard_match.sh xb|uci VARNOK PGN_CHECKER
set -u
mode=$1
games=2
# The whole match normally takes about a minute; a hang fails it after this many seconds.
limit=150

PATH=$PATH:/usr/games
source "$(dirname "$0")/xboard_common.sh"
needed=(xboard fairymax xvfb-run)
[ "$mode" = uci ] && needed+=(polyglot)
require_tools "${needed[@]}"

# XBoard starts the engines in the scratch directory: their paths must not be relative.
engine=$(realpath "$2")
checker=$(realpath "$3")
work=$(mktemp -d)
case $mode in
    xb) first=(-fcp "$engine xb") ;;
    uci) first=(-fcp "$engine" -fUCI -adapterCommand 'polyglot -noini -ec "%fcp" -ed "%fd"') ;;
    *) echo "unknown mode $mode"; exit 2 ;;
esac

# Fairy-Max cannot set up
# positions, so the games start from the initial position. Draws are adjudicated after 30 moves
# and hopeless positions after both engines agree on them, to keep the games short; a flag that
# falls ends the game as a forfeit, which fails the test. Both engines ponder, so that Varnok's
# ponder hits and misses meet the interface too.
start=$SECONDS
run_xboard "$limit" "$work" \
    "${first[@]}" -fd "$work" -scp fairymax -sd "$work" \
    -matchMode true -matchGames "$games" -tc 0:10 -inc 0.5 -ponderNextMove true \
    -autoCallFlag true -adjudicateDrawMoves 30 -adjudicateLossThreshold -1000 \
    -saveGameFile "$work/games.pgn" -debug -nameOfDebugFile "$work/debug.log"
echo "match ($mode) took $((SECONDS - start)) s"

failed=0
check_match "$work" "$limit"
if ! "$checker" "$work/games.pgn" "$games"; then
    echo "FAIL: the saved games"
    failed=1
fi
if [ "$failed" -ne 0 ]; then
    echo "--- the end of XBoard's debug log (all of it is kept in $work):"
    tail -n 60 "$work/debug.log" 2>/dev/null
    exit 1
fi
rm -rf "$work"
