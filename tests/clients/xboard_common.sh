# Shared by the scripts that drive the real XBoard; sourced, not run.

# require_tools TOOL...: exit status 77 (skipped) when one of them is not installed.
require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed"
            exit 77
        fi
    done
}

# run_xboard LIMIT DIR XBOARD_OPTION...: XBoard in its no-window mode under a virtual display
# (it needs one even without its window), with a scratch settings file that keeps the user's own
# out and no sound program called on every move; its output goes to DIR/xboard.out. XBoard stays
# open after a match: it is ended once it has announced the final score, or after LIMIT seconds.
# A virtual display that fails to start (another one took its number at the same moment) is
# started again, a few times.
run_xboard() {
    local limit=$1 dir=$2 runner try
    shift 2
    for try in 1 2 3 4 5; do
        : >"$dir/xboard.out"
        timeout -k 10 "$limit" xvfb-run -a xboard -noGUI -soundProgram "" \
            -saveSettingsOnExit false -settingsFile "$dir/xboard.settings" "$@" \
            </dev/null >"$dir/xboard.out" 2>&1 &
        runner=$!
        while kill -0 "$runner" 2>/dev/null && ! grep -q "final score" "$dir/xboard.out"; do
            sleep 0.5
        done
        sleep 1
        # timeout leads a process group of its own, with the display, XBoard and the engines.
        # XBoard saves a cut game when it is told to end, but waits on an engine that does not
        # answer: what is left after a few seconds is killed.
        kill -TERM -- -"$runner" 2>/dev/null
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            ps -A -o pgid=,stat= | awk -v g="$runner" '$1 == g && $2 !~ /^Z/ {n++} END {exit !n}' ||
                break
            sleep 1
        done
        kill -KILL -- -"$runner" 2>/dev/null
        wait "$runner" 2>/dev/null
        grep -q "Xvfb failed to start" "$dir/xboard.out" || return 0
        echo "the virtual display did not start (try $try)"
        sleep $((try + RANDOM % 3))
    done
}

# nth_game FILE N: the N-th game (from 1) of a PGN file.
nth_game() {
    awk -v n="$2" '/^\[Event /{g++} g==n' "$1"
}

# refused_moves LOG: the lines of an XBoard debug log where Varnok, the first engine, refused a
# move or had one of its own refused. The opponent's refusals end its game as a false claim or a
# forfeit, which the game checker judges.
refused_moves() {
    grep -i "illegal move" "$1" 2>/dev/null | grep -E "^[0-9]* *<first|first (machine|chess program)"
}

# play_match CHECKER DIR GAMES SECONDS XBOARD_OPTION...: a match of GAMES games through XBoard in
# its match mode, Varnok being the first engine, judged game by game by CHECKER (varnok-pgn-check).
# It judges Varnok, not its opponent: a game the opponent spoiled (lost on time, crashed, moved
# or claimed falsely) is played again alone, from the same start and with the same colours, up
# to three times. Each XBoard run may take SECONDS a game (and half a minute to start). Leaves
# the well-ended games in order in DIR/games.pgn, the debug logs of every run in DIR/debug.log
# and the debug log of the run that played game N in DIR/debug-N.log; sets failed=1 and says why
# when a run did not finish, Varnok refused a move or had one refused, a game ended by a fault of
# Varnok's, or the opponent spoiled one game four times. A start file (-loadPositionFile) must
# hold one start a game, in order (-loadPositionIndex -1).
play_match() {
    local checker=$1 dir=$2 games=$3 seconds=$4
    shift 4
    local -a options=("$@") source=() tries=() pending=() extra=()
    local run=0 k game count status limit out
    for ((k = 1; k <= games; k++)); do
        source[k]=""
        tries[k]=0
        pending+=("$k")
    done
    : >"$dir/debug.log"
    while [ ${#pending[@]} -gt 0 ]; do
        run=$((run + 1))
        out=$dir/run-$run
        mkdir -p "$out"
        if [ "$run" -eq 1 ]; then
            count=$games
            extra=(-matchGames "$games")
        else
            # One game alone: the same colours (they alternate from Varnok's White in game 1)
            # and, from a start file, the same start.
            count=1
            game=${pending[0]}
            extra=(-matchGames 1 -firstPlaysBlack "$([ $((game % 2)) -eq 0 ] && echo true || echo false)")
            [[ " ${options[*]} " == *" -loadPositionFile "* ]] && extra+=(-loadPositionIndex "$game")
            echo "playing game $game again (try $((tries[game] + 1)))"
        fi
        limit=$((count * seconds + 30))
        run_xboard "$limit" "$out" "${options[@]}" "${extra[@]}" \
            -saveGameFile "$out/games.pgn" -debug -nameOfDebugFile "$out/debug.log"
        cat "$out/debug.log" >>"$dir/debug.log" 2>/dev/null
        [ -f "$out/games.pgn" ] || : >"$out/games.pgn"
        "$checker" "$out/games.pgn" "$count" >"$out/check.txt"
        status=$?
        sed 's/^/  /' "$out/check.txt"
        if refused_moves "$out/debug.log"; then
            echo "FAIL: Varnok refused a move or had one refused (run $run)"
            failed=1
            return
        fi
        if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
            echo "FAIL: a game ended by a fault of Varnok's, or the match was cut (run $run)"
            failed=1
            return
        fi
        if [ "$status" -eq 0 ] && ! grep -q "final score" "$out/xboard.out"; then
            echo "FAIL: the match did not finish within $limit s (run $run)"
            failed=1
            return
        fi
        # The games of this run that ended well take their places; the others wait for a replay.
        local -a spoiled=() still=()
        read -r -a spoiled <<<"$(sed -n 's/^replay://p' "$out/check.txt")"
        local -a played=("${pending[@]:0:count}")
        for ((k = 1; k <= count; k++)); do
            game=${played[k - 1]}
            if [[ " ${spoiled[*]} " == *" $k "* ]]; then
                tries[game]=$((tries[game] + 1))
                if [ "${tries[game]}" -gt 3 ]; then
                    echo "FAIL: the opponent spoiled game $game four times: nothing to judge"
                    failed=1
                    return
                fi
                still+=("$game")
            else
                source[game]="$out $k"
            fi
        done
        pending=("${still[@]}" "${pending[@]:count}")
    done
    : >"$dir/games.pgn"
    for ((k = 1; k <= games; k++)); do
        read -r out game <<<"${source[k]}"
        nth_game "$out/games.pgn" "$game" >>"$dir/games.pgn"
        cp "$out/debug.log" "$dir/debug-$k.log"
    done
}

# finish DIR: ends the test. After a failure the end of XBoard's debug log is shown and DIR kept;
# otherwise DIR is removed, unless KEEP is set in the environment.
finish() {
    if [ "$failed" -ne 0 ]; then
        echo "--- the end of XBoard's debug log (all of it is kept in $1):"
        tail -n 60 "$1/debug.log" 2>/dev/null
        exit 1
    fi
    [ -n "${KEEP:-}" ] || rm -rf "$1"
    exit 0
}
