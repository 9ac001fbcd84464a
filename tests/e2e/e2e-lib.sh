# shellcheck shell=bash
# Shared by the end-to-end tests; sourced with the program as $1. Gives each test its own X server,
# sample Aldfaer folder, settings folder and temporary, runtime and cache folders (so the single-copy
# lock and socket of a developer's running Morvane, or of another test, are never seen), bounded
# waits and a cleanup.
# shellcheck disable=SC2034 # the variables set here are for the scripts that source this file
set -euo pipefail

MORVANE=$(realpath "${1:?usage: $0 PATH/TO/morvane}")
E2E_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/x-session.sh
source "$E2E_SOURCE_DIR/scripts/x-session.sh"
# Screenshots are kept here for a look after a run.
E2E_ARTIFACTS=${MORVANE_E2E_ARTIFACTS:-$PWD}
E2E_LIMIT=${E2E_LIMIT:-50} # seconds for the whole test; a script that needs longer sets it first

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done
for tool in xev xprop; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is not installed (package x11-utils)" >&2
        exit 1
    }
done
[ -x "$MORVANE" ] || {
    echo "FAIL: no program at $MORVANE" >&2
    exit 1
}

# Local times below are meant in this zone, for the program and for touch/stat alike.
if [ -e /usr/share/zoneinfo/Europe/Amsterdam ]; then
    export TZ=Europe/Amsterdam
else
    export TZ=CET-1CEST,M3.5.0,M10.5.0/3
fi
export LC_ALL=C.UTF-8
# Nothing of the caller's Qt, session or scaling set-up may change the window's layout or behaviour.
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING \
    QT_FONT_DPI QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# Qt keeps some allocations until exit on purpose; leaks are the unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/morvane-e2e.XXXXXX")
E2E_PIDS=()
E2E_WATCHDOG=
E2E_LOG="$E2E_WORK/morvane.log"
# Where the shown main window reports its controls (name x y width height, screen pixels in the window).
E2E_GEOMETRY="$E2E_WORK/geometry.txt"

e2e_cleanup() {
    local rc=$? pid
    set +e
    trap - EXIT INT TERM
    [ -n "$E2E_WATCHDOG" ] && kill "$E2E_WATCHDOG" 2>/dev/null
    # A script's own clean-up, for what it started that is no child of this shell.
    declare -F e2e_script_cleanup >/dev/null && e2e_script_cleanup
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${E2E_PIDS[@]}"; do
        for _ in $(seq 20); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
    done
    rm -rf "$E2E_WORK"
    exit "$rc"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -s "$E2E_LOG" ]; then
        echo "--- program output ---" >&2
        tail -n 40 "$E2E_LOG" >&2
    fi
    if [ -s "$E2E_WORK/xvfb.log" ]; then
        echo "--- X server output (${DISPLAY:-}) ---" >&2
        tail -n 20 "$E2E_WORK/xvfb.log" >&2
    fi
    if [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
        import -window root "$E2E_ARTIFACTS/$(basename "$0" .sh)-failure.png" 2>/dev/null &&
            echo "screen at the failure: $E2E_ARTIFACTS/$(basename "$0" .sh)-failure.png" >&2
    fi
    exit 1
}
trap 'fail "interrupted, or no result within $E2E_LIMIT s"' INT TERM
(
    exec >/dev/null 2>&1
    sleep "$E2E_LIMIT" &
    sleeper=$!
    trap 'kill $sleeper; wait $sleeper; exit 0' TERM
    wait "$sleeper" && kill -TERM $$
) &
E2E_WATCHDOG=$!

now_ms() { date +%s%3N; }

# The start of the main window's title, whatever the version: "Morvane 1.0 | Familie.aldf".
MAIN_TITLE='^Morvane [0-9][0-9.]* \| '
E2E_T0=$(now_ms)

# Progress, with the time since the test began.
step() { echo "[$(($(now_ms) - E2E_T0)) ms] $*"; }

# xdotool with a bound: a window that never takes the focus must not hang the test.
xdo() { timeout 5 xdotool "$@"; }

# An X server of the test's own.
start_xvfb() {
    start_x_server 1024x768x24 "$E2E_WORK/xvfb.log" || fail "no X server could be started"
    E2E_PIDS+=("$XVFB_PID")
    # The pointer waits in a corner, away from the windows and their tooltips.
    xdo mousemove 1023 767
}

# A window manager on the X server (openbox, with its default settings), for what only a managed
# window shows: frames, stacking, where a window really lands.
start_window_manager() {
    start_openbox "$E2E_WORK/openbox" "$E2E_WORK/openbox.log" || fail "no window manager"
    E2E_PIDS+=("$WM_PID")
}

# A sample Aldfaer folder with trees, and a settings folder that names it.
make_sample() {
    E2E_SAMPLE=$(bash "$E2E_SOURCE_DIR/scripts/make-sample.sh" "$E2E_WORK/sample")
    export XDG_CONFIG_HOME="$E2E_SAMPLE/config"
    E2E_INI="$XDG_CONFIG_HOME/morvane/morvane.ini"
    mkdir -m 700 "$E2E_WORK/tmp" "$E2E_WORK/runtime"
    # The cache folder holds the single-copy lock when the runtime folder will not do.
    export TMPDIR="$E2E_WORK/tmp" XDG_RUNTIME_DIR="$E2E_WORK/runtime" XDG_CACHE_HOME="$E2E_WORK/cache"
}

# Starts a copy of the program in the background; its process id goes to MORVANE_PID.
start_morvane() {
    MORVANE_TEST_REPORT_GEOMETRY="$E2E_GEOMETRY" "$MORVANE" >>"$E2E_LOG" 2>&1 </dev/null &
    MORVANE_PID=$!
    E2E_PIDS+=("$MORVANE_PID")
}

# Waits up to `ms` milliseconds until a shown window's title matches the pattern; its id goes to
# FOUND_WINDOW.
wait_for_window() {
    local pattern=$1 ms=$2 what=$3 ids deadline
    deadline=$(($(now_ms) + ms))
    while (($(now_ms) < deadline)); do
        ids=$(xdo search --onlyvisible --name "$pattern" 2>/dev/null || true)
        if [ -n "$ids" ]; then
            FOUND_WINDOW=$(echo "$ids" | head -n 1)
            return 0
        fi
        sleep 0.05
    done
    fail "$what did not appear within $ms ms"
}

# Waits up to `ms` milliseconds for the process to end; its exit code goes to EXIT_CODE.
wait_for_exit() {
    local pid=$1 ms=$2 what=$3 deadline
    deadline=$(($(now_ms) + ms))
    while kill -0 "$pid" 2>/dev/null; do
        (($(now_ms) < deadline)) || fail "$what did not end within $ms ms"
        sleep 0.05
    done
    EXIT_CODE=0
    wait "$pid" || EXIT_CODE=$?
}

# Clicks at a point of the window, in its own coordinates.
click_at() {
    local window=$1 x=$2 y=$3
    xdo windowfocus --sync "$window"
    xdo mousemove --window "$window" "$x" "$y" click 1
}

# Waits until the program has reported its controls, which it does once its start-up is over: the
# window shown and the trees read. Only then may a test play Aldfaer and move a tree's time.
wait_for_start_up() {
    local deadline
    deadline=$(($(now_ms) + 5000))
    until [ -s "$E2E_GEOMETRY" ]; do
        (($(now_ms) < deadline)) || fail "the program did not report its controls in $E2E_GEOMETRY"
        sleep 0.05
    done
}

# Clicks the middle of a control of the main window, found by its name where the program reports it
# (not where the window's description says it should be).
click_control() {
    local window=$1 name=$2 found x y w h
    wait_for_start_up
    found=$(awk -v name="$name" '$1 == name { print $2, $3, $4, $5; exit }' "$E2E_GEOMETRY")
    [ -n "$found" ] || fail "no control $name is shown; reported: $(cut -d' ' -f1 "$E2E_GEOMETRY" | tr '\n' ' ')"
    read -r x y w h <<<"$found"
    step "clicking $name at $((x + w / 2)),$((y + h / 2))"
    click_at "$window" $((x + w / 2)) $((y + h / 2))
}

# Geometry of a window: WIN_X, WIN_Y, WIN_W, WIN_H.
window_geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdo getwindowgeometry --shell "$1")"
    WIN_X=$X WIN_Y=$Y WIN_W=$WIDTH WIN_H=$HEIGHT
}

# A picture of a window as it shows on the screen (or of the whole screen: "root"), kept with the artifacts.
screenshot() {
    command -v import >/dev/null || return 0
    if [ "$1" = root ]; then
        import -window root "$E2E_ARTIFACTS/$2" 2>/dev/null || true
    else
        frame_shot "$1" "$E2E_ARTIFACTS/$2" 2>/dev/null || true
    fi
}

# Clicks "Zet datum terug" in WINDOW and waits until TREE's time, as `stat -c %y` prints it, is
# EXPECTED; a message box meanwhile, or no change within MS milliseconds, fails the test.
reset_and_wait() {
    local window=$1 tree=$2 expected=$3 ms=$4 deadline
    click_control "$window" btnReset
    deadline=$(($(now_ms) + ms))
    until [ "$(stat -c %y "$tree")" = "$expected" ]; do
        if xdo search --onlyvisible --name '^(Fout|Informatie)$' >/dev/null; then
            fail "a message box appeared at the reset"
        fi
        (($(now_ms) < deadline)) || fail "the tree's time was not set back: $(stat -c %y "$tree")"
        sleep 0.05
    done
}
