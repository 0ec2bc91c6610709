#!/usr/bin/env bash
# Soak: long match runs through the real XBoard in its no-window match mode, at clocks that
# stress the time control, and a report of every game that ended abnormally.
#
# A run is PROTOCOL-OPPONENT-CLOCK-PONDER:
#   PROTOCOL  xb (the engine speaks xboard) or uci (through Polyglot)
#   OPPONENT  fairymax, or self (the engine against itself, both through the same protocol)
#   CLOCK     blitz (1 s + 0.01 s a move), moves (40 moves in 5 s), st1 (1 s a move)
#   PONDER    ponder or noponder (XBoard's "ponder next move" for both engines)
# Without runs named, all 24 are played. Each run plays GAMES games (-g, default 2, alternating
# colours; RUN:N plays N games in that run) and the PGN of every game is checked with varnok-pgn-check: each move must be legal
# and the game must end by mate, draw or adjudication, not by an illegal move, a time forfeit,
# a crash, a hang or a false claim. The summary table and every abnormal game with its PGN are
# printed at the end and kept, with all games and logs, in the output directory (-o).
#
# Usage: tools/soak.sh [-g GAMES] [-o DIR] [-b BUILD] [-a DRAW_MOVES] [RUN...]
#   e.g. tools/soak.sh -g 42                      # 24 runs of 42 games: 1008 games
#        tools/soak.sh -g 4 xb-self-blitz-ponder uci-fairymax-st1-noponder:2
# Needs xboard, fairymax, polyglot and xvfb-run, and build/varnok and build/varnok-pgn-check.
set -u
games=2
out=""
build=build
draw_moves=150
while getopts "g:o:b:a:" option; do
    case $option in
        g) games=$OPTARG ;;
        o) out=$OPTARG ;;
        b) build=$OPTARG ;;
        a) draw_moves=$OPTARG ;;
        *) sed -n '2,22s/^# \{0,1\}//p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
default_games=$games

PATH=$PATH:/usr/games
source "$(dirname "$0")/../tests/clients/xboard_common.sh"
for tool in xboard fairymax polyglot xvfb-run; do
    command -v "$tool" >/dev/null || { echo "soak: $tool is not installed"; exit 2; }
done
# XBoard starts the engines in the run's directory: the paths must not be relative.
engine=$(realpath "$build/varnok") || exit 2
checker=$(realpath "$build/varnok-pgn-check") || exit 2
[ -x "$engine" ] && [ -x "$checker" ] || { echo "soak: build the engine first (make build)"; exit 2; }
out=${out:-$(mktemp -d /tmp/varnok-soak-XXXXXX)}
mkdir -p "$out"
out=$(realpath "$out")

runs=("$@")
if [ ${#runs[@]} -eq 0 ]; then
    for protocol in xb uci; do
        for opponent in fairymax self; do
            for clock in blitz moves st1; do
                for ponder in ponder noponder; do
                    runs+=("$protocol-$opponent-$clock-$ponder")
                done
            done
        done
    done
fi

# The engine's command line options for XBoard, as first (f) or second (s) engine.
engine_options() {
    local slot=$1 protocol=$2
    if [ "$protocol" = xb ]; then
        echo "-${slot}cp|$engine xb|-${slot}d|$dir"
    else
        echo "-${slot}cp|$engine|-${slot}d|$dir|-${slot}UCI"
    fi
}

summary=$out/summary.txt
abnormal=$out/abnormal.txt
: >"$abnormal"
printf '%-28s %5s %5s %5s %5s %8s %6s\n' run games 1-0 0-1 draw abnormal secs >"$summary"
total_games=0
total_abnormal=0
for spec in "${runs[@]}"; do
    run=${spec%%:*}
    games=$default_games
    [ "$spec" != "$run" ] && games=${spec#*:}
    case $games in '' | *[!0-9]*) echo "soak: bad game count in $spec"; continue ;; esac
    IFS=- read -r protocol opponent clock ponder <<<"$run"
    case $clock in
        blitz) clock_options=(-tc 0:01 -inc 0.01); per_game=60 ;;
        moves) clock_options=(-mps 40 -tc 0:05); per_game=120 ;;
        st1) clock_options=(-st 0:01); per_game=$((2 * draw_moves + 60)) ;;
        *) echo "soak: unknown clock in $run"; continue ;;
    esac
    case $ponder in
        ponder) ponder_flag=true ;;
        noponder) ponder_flag=false ;;
        *) echo "soak: unknown ponder setting in $run"; continue ;;
    esac
    case $protocol in xb | uci) ;; *) echo "soak: unknown protocol in $run"; continue ;; esac
    dir=$out/$run
    rm -rf "$dir"
    mkdir -p "$dir"
    IFS='|' read -r -a first <<<"$(engine_options f "$protocol")"
    case $opponent in
        fairymax) second=(-scp fairymax -sd "$dir") ;;
        self) IFS='|' read -r -a second <<<"$(engine_options s "$protocol")" ;;
        *) echo "soak: unknown opponent in $run"; continue ;;
    esac
    limit=$((games * per_game + 60))
    start=$SECONDS
    # Polyglot adapts each UCI engine. Draws are adjudicated after draw_moves moves; a flag that
    # falls ends the game as a forfeit.
    run_xboard "$limit" "$dir" \
        -adapterCommand 'polyglot -noini -ec "%fcp" -ed "%fd"' \
        "${first[@]}" "${second[@]}" \
        -matchMode true -matchGames "$games" "${clock_options[@]}" -ponderNextMove "$ponder_flag" \
        -autoCallFlag true -adjudicateDrawMoves "$draw_moves" -testClaims true \
        -saveGameFile "$dir/games.pgn" -debug -nameOfDebugFile "$dir/debug.log"
    seconds=$((SECONDS - start))

    pgn=$dir/games.pgn
    [ -f "$pgn" ] || : >"$pgn"
    "$checker" "$pgn" "$games" >"$dir/check.txt" 2>&1
    played=$(grep -c '^\[Event ' "$pgn")
    white=$(grep -c '^\[Result "1-0"\]' "$pgn")
    black=$(grep -c '^\[Result "0-1"\]' "$pgn")
    draws=$(grep -c '^\[Result "1/2-1/2"\]' "$pgn")
    bad=0
    if ! grep -q "final score" "$dir/xboard.out"; then
        echo "== $run: the match did not finish within $limit s (hang)" >>"$abnormal"
        bad=$((bad + 1))
    fi
    if grep -qi "illegal move" "$dir/debug.log" 2>/dev/null; then
        echo "== $run: XBoard refused a move:" >>"$abnormal"
        grep -i -m 5 "illegal move" "$dir/debug.log" >>"$abnormal"
        bad=$((bad + 1))
    fi
    # The checker prints "game N: ..." and, indented below it, each fault of that game.
    current=""
    while IFS= read -r line; do
        case $line in
            "game "*) current=${line#game }; current=${current%%:*}; reported="" ;;
            "  "*)
                if [ -n "$current" ] && [ -z "$reported" ]; then
                    {
                        echo "== $run, game $current:${line}"
                        nth_game "$pgn" "$current"
                    } >>"$abnormal"
                    reported=yes
                    bad=$((bad + 1))
                elif [ -n "$current" ]; then
                    echo "   also:${line}" >>"$abnormal"
                fi
                ;;
            *) [ -z "$current" ] && echo "== $run: $line" >>"$abnormal" && bad=$((bad + 1)) ;;
        esac
    done <"$dir/check.txt"
    printf '%-28s %5s %5s %5s %5s %8s %6s\n' "$run" "$played" "$white" "$black" "$draws" "$bad" \
        "$seconds" >>"$summary"
    total_games=$((total_games + played))
    total_abnormal=$((total_abnormal + bad))
    # The debug log of a clean run is large and tells nothing.
    [ "$bad" -eq 0 ] && rm -f "$dir/debug.log"
done
printf '%-28s %5s %23s %8s\n' total "$total_games" "" "$total_abnormal" >>"$summary"

cat "$summary"
if [ -s "$abnormal" ]; then
    echo
    echo "Abnormal ends:"
    cat "$abnormal"
fi
echo "(games, logs and this report are kept in $out)"
[ "$total_abnormal" -eq 0 ]
