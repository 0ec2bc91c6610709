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
run_xboard() {
    local limit=$1 dir=$2 runner
    shift 2
    : >"$dir/xboard.out"
    timeout -k 10 "$limit" xvfb-run -a xboard -noGUI -soundProgram "" \
        -saveSettingsOnExit false -settingsFile "$dir/xboard.settings" "$@" \
        </dev/null >"$dir/xboard.out" 2>&1 &
    runner=$!
    while kill -0 "$runner" 2>/dev/null && ! grep -q "final score" "$dir/xboard.out"; do
        sleep 1
    done
    sleep 1
    kill -TERM "$runner" 2>/dev/null
    wait "$runner" 2>/dev/null
}

# check_match DIR LIMIT: the match (or game) in DIR finished within LIMIT seconds and XBoard
# refused none of the engines' moves; otherwise says why and sets failed=1.
check_match() {
    local dir=$1 limit=$2
    if ! grep "final score" "$dir/xboard.out"; then
        echo "FAIL: the match did not finish within $limit s"
        failed=1
    fi
    if grep -i "illegal move" "$dir/debug.log"; then
        echo "FAIL: a move was refused"
        failed=1
    fi
}
