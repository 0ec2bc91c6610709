#!/usr/bin/env bash
# One game through the real XBoard in its no-window match mode at the lowest playing level:
# Varnok at UCI_Elo 1350 (set as XBoard sets engine options, the level switched on) against
# Stockfish at its own lowest level, through polyglot, both pondering. Varnok speaks xboard
# ("xb") or UCI through polyglot ("uci"). Passes when the options reached Varnok, the game
# finished, no move was refused and the saved game parses move by move and ended normally (mate,
# draw or adjudication; no forfeit, no crash). Exit status 77 (skipped) when XBoard, Stockfish,
# polyglot or xvfb-run is not installed.
# Usage: xboard_level_game.sh xb|uci VARNOK PGN_CHECKER
set -u
mode=$1
limit=200

PATH=$PATH:/usr/games
source "$(dirname "$0")/xboard_common.sh"
require_tools xboard stockfish polyglot xvfb-run

engine=$(realpath "$2")
checker=$(realpath "$3")
work=$(mktemp -d)
levels="UCI_LimitStrength=1,UCI_Elo=1350"
case $mode in
    xb)
        first=(-fcp "$engine xb")
        expected=("option UCI_LimitStrength=1" "option UCI_Elo=1350")
        ;;
    uci)
        first=(-fcp "$engine" -fUCI -adapterCommand 'polyglot -noini -ec "%fcp" -ed "%fd"')
        expected=("setoption name UCI_LimitStrength value true"
            "setoption name UCI_Elo value 1350")
        ;;
    *) echo "unknown mode $mode"; exit 2 ;;
esac
# Varnok's log holds every line it received.
printf 'USELOGDEBUG=ON\n' >"$work/varnok.cfg"
cat >"$work/stockfish.ini" <<INI
[PolyGlot]
EngineName = Stockfish 1350
EngineDir = $work
EngineCommand = $(command -v stockfish)
Book = false
Log = false
[Engine]
Threads = 1
Hash = 16
UCI_LimitStrength = true
UCI_Elo = 1350
INI

# Draws are adjudicated after 150 moves to bound the game; a flag that falls ends the game as a
# forfeit: a fault of Varnok's fails the test, one of Stockfish's plays the game again.
start=$SECONDS
failed=0
play_match "$checker" "$work" 1 "$limit" \
    "${first[@]}" -fd "$work" -firstOptions "$levels" \
    -scp "polyglot $work/stockfish.ini" -sd "$work" \
    -matchMode true -tc 0:20 -inc 0.2 -ponderNextMove true \
    -autoCallFlag true -testClaims true -adjudicateDrawMoves 150
echo "game ($mode) took $((SECONDS - start)) s"
[ "$failed" -eq 0 ] || finish "$work"

for line in "${expected[@]}"; do
    if ! grep -qF "$line" "$work/varnok.log"; then
        echo "FAIL: Varnok did not receive \"$line\""
        failed=1
    fi
done
echo "the game:"
sed -n '/^\[White/p;/^\[Black/p;/^\[Result/p' "$work/games.pgn"
grep -o '{[^}]*}[^{]*$' "$work/games.pgn" | tail -n 1
finish "$work"
