#!/usr/bin/env bash
# Plays a match of Fischer random chess through the real XBoard in its no-window match mode:
# Varnok against Stockfish (a UCI engine, through polyglot, which passes UCI_Chess960), one game
# from each of ten starts, colours alternating. Varnok speaks xboard ("xb": XBoard sends variant
# fischerandom and castling as O-O) or UCI through polyglot ("uci": castling as the king taking
# its rook). Passes when the match finishes, no move is refused as illegal, both engines castled
# and the engine saw every castling move, and the saved games replay move by move from their
# starts and ended normally (no forfeit, no crash). A game Stockfish spoiled is played again
# (play_match). Exit status 77 (skipped) when XBoard, Stockfish, polyglot or xvfb-run is not
# installed.
# Usage: xboard_fischerandom.sh xb|uci VARNOK PGN_CHECKER
set -u
mode=$1
games=10

PATH=$PATH:/usr/games
source "$(dirname "$0")/xboard_common.sh"
require_tools xboard stockfish polyglot xvfb-run

# XBoard starts the engines in the scratch directory: their paths must not be relative.
engine=$(realpath "$2")
checker=$(realpath "$3")
work=$(mktemp -d)
case $mode in
    xb) first=(-fcp "$engine xb") ;;
    uci) first=(-fcp "$engine" -fUCI) ;;
    *) echo "unknown mode $mode"; exit 2 ;;
esac

# Ten starts of the 960, in Shredder-FEN: kings beside a rook on either wing (b, c, f, g files),
# between two rooks on neighbouring files (RKR), and far from them.
cat >"$work/starts.fen" <<'STARTS'
qnnbrkbr/pppppppp/8/8/8/8/PPPPPPPP/QNNBRKBR w HEhe - 0 1
qnrnbkrb/pppppppp/8/8/8/8/PPPPPPPP/QNRNBKRB w GCgc - 0 1
nqrknbbr/pppppppp/8/8/8/8/PPPPPPPP/NQRKNBBR w HChc - 0 1
nqrkrbbn/pppppppp/8/8/8/8/PPPPPPPP/NQRKRBBN w ECec - 0 1
nrkqrbbn/pppppppp/8/8/8/8/PPPPPPPP/NRKQRBBN w EBeb - 0 1
rnnbbqkr/pppppppp/8/8/8/8/PPPPPPPP/RNNBBQKR w HAha - 0 1
rbqnbkrn/pppppppp/8/8/8/8/PPPPPPPP/RBQNBKRN w GAga - 0 1
brkbqnnr/pppppppp/8/8/8/8/PPPPPPPP/BRKBQNNR w HBhb - 0 1
rbkqnrbn/pppppppp/8/8/8/8/PPPPPPPP/RBKQNRBN w FAfa - 0 1
rkrbbqnn/pppppppp/8/8/8/8/PPPPPPPP/RKRBBQNN w CAca - 0 1
STARTS

# Each game starts from the next position of the file. Draws are adjudicated after 30 moves and
# hopeless positions once both engines agree on them, to keep the games short; a flag that falls
# ends the game as a forfeit. Both engines ponder. The match takes about four minutes; a hang
# fails it after 90 s a game.
start=$SECONDS
failed=0
play_match "$checker" "$work" "$games" 90 -variant fischerandom \
    "${first[@]}" -fd "$work" -scp stockfish -sUCI -sd "$work" \
    -adapterCommand 'polyglot -noini -ec "%fcp" -ed "%fd"' \
    -loadPositionFile "$work/starts.fen" -loadPositionIndex -1 \
    -matchMode true -tc 0:10 -inc 0.2 -ponderNextMove true \
    -autoCallFlag true -adjudicateDrawMoves 30 -adjudicateLossThreshold -1000
echo "match ($mode) took $((SECONDS - start)) s"
[ "$failed" -eq 0 ] || finish "$work"
# Castling both ways: Varnok's own (first), and Stockfish's as XBoard passed it on to Varnok.
own=$(grep -c "<first : move O-O" "$work/debug.log")
theirs=$(grep -c ">first : O-O" "$work/debug.log")
echo "castling moves: $own by Varnok, $theirs by Stockfish"
if [ "$own" -eq 0 ] || [ "$theirs" -eq 0 ]; then
    echo "FAIL: no castling by one of the engines"
    failed=1
fi
if ! "$checker" "$work/games.pgn" "$games"; then
    echo "FAIL: the saved games"
    failed=1
fi
# Ten different starts, one a game.
starts=$(grep -c '^\[FEN ' "$work/games.pgn")
distinct=$(grep '^\[FEN ' "$work/games.pgn" | sort -u | wc -l)
echo "starts: $distinct different in $starts games"
if [ "$distinct" -ne "$games" ]; then
    echo "FAIL: the games did not start from $games different positions"
    failed=1
fi
finish "$work"
