#!/usr/bin/env bash
# A second start while Morvane runs: the new copy ends by itself without showing a window, the
# running copy tells the user so; closing with OK then stores the settings. There is no runtime
# folder, and another user has put something of theirs where the temporary folder might hold the
# user's own: the copies meet in the user's cache folder all the same, and leave nothing behind.
# Usage: single-copy.sh PATH/TO/morvane
# shellcheck source=e2e-lib.sh
source "$(dirname "$0")/e2e-lib.sh"

start_xvfb
make_sample
# A stored position other than the default shows that it is read at start and written at exit.
printf '[Window]\r\nTop=47\r\nLeft=83\r\n' >>"$E2E_INI"
# No runtime folder: the socket goes to the cache folder, below a home of the test's own.
unset XDG_RUNTIME_DIR
export HOME="$E2E_WORK/home"
mkdir -m 755 "$HOME"
chmod 1777 "$TMPDIR"
planted="$TMPDIR/morvane-$(id -u)"
mkdir -m 777 "$planted"
# Only root can give it to another user; open to all, it is no folder of the user's alone either way.
if [ "$(id -u)" = 0 ]; then chown 12345:12345 "$planted"; fi

window_pid() { xprop -id "$1" _NET_WM_PID | sed -n 's/.* = //p'; }

step "X server on $DISPLAY; starting the first copy"
start_morvane
first=$MORVANE_PID
wait_for_window "${MAIN_TITLE}Familie de Vries\.aldf$" 20000 "the main window"
main=$FOUND_WINDOW
[ "$(window_pid "$main")" = "$first" ] || fail "the main window does not belong to the first copy"
window_geometry "$main"
[ "$WIN_X,$WIN_Y" = "83,47" ] || fail "the main window is at $WIN_X,$WIN_Y, not at the stored 83,47"
step "main window up"

# Every window that gets shown from now on is logged, to prove the second copy shows none.
maps="$E2E_WORK/maps.log"
xev -root -event substructure -event property >"$maps" 2>&1 &
xev_pid=$!
E2E_PIDS+=("$xev_pid")
for _ in $(seq 100); do
    xprop -root -f _MORVANE_E2E 8s -set _MORVANE_E2E ready
    grep -q '_MORVANE_E2E' "$maps" && break
    sleep 0.05
done
grep -q '_MORVANE_E2E' "$maps" || fail "the X event log (xev) did not start"

step "starting the second copy"
started=$(now_ms)
start_morvane
second=$MORVANE_PID
wait_for_exit "$second" 5000 "the second copy"
ended=$(now_ms)
[ "$EXIT_CODE" = 0 ] || fail "the second copy ended with exit code $EXIT_CODE"
step "the second copy ended after $((ended - started)) ms"

# It announced itself before it ended; the running copy is woken for it at once.
wait_for_window '^Informatie$' 2500 "the message box of the running copy"
box=$FOUND_WINDOW
step "message box $(($(now_ms) - ended)) ms after the second copy ended"
kill "$xev_pid"
wait "$xev_pid" 2>/dev/null || true

shown=$(awk '/^MapNotify/ { getline; for (i = 1; i < NF; i++) if ($i == "window") print $(i + 1) }' "$maps" |
    tr -d ',' | sort -u)
[ "$shown" = "$(printf '0x%x' "$box")" ] ||
    fail "expected only the message box ($(printf '0x%x' "$box")) to be shown, got: ${shown:-nothing}"
all_main=$(xdo search --name '^Morvane [0-9][0-9.]* ' || true)
[ "$all_main" = "$main" ] || fail "expected one main window ($main), found: ${all_main//$'\n'/ }"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"
[ "$(window_pid "$box")" = "$first" ] || fail "the message box does not belong to the first copy"
xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "# $(printf '0x%x' "$main")\$" ||
    fail "the message box is not shown over the main window: $(xprop -id "$box" WM_TRANSIENT_FOR)"
# The box's text is not readable through X; the screenshot shows it.
screenshot "$box" single-copy-box.png

step "closing the message box with Return"
xdo windowfocus --sync "$box"
xdo key --clearmodifiers Return
deadline=$(($(now_ms) + 3000))
while xdo search --onlyvisible --name '^Informatie$' >/dev/null; do
    (($(now_ms) < deadline)) || fail "Return did not close the message box"
    sleep 0.05
done
kill -0 "$first" 2>/dev/null || fail "the first copy ended when the message box was closed"
xdo search --onlyvisible --name '^Morvane [0-9][0-9.]* ' >/dev/null || fail "the main window went away with the message box"

click_control "$main" btnClose
wait_for_exit "$first" 10000 "Morvane after a click on OK"
[ "$EXIT_CODE" = 0 ] || fail "Morvane ended with exit code $EXIT_CODE"
step "the first copy ended"
left=$(cd "$TMPDIR" && find . -mindepth 1 -maxdepth 1 -name 'morvane*' | sort | tr '\n' ' ')
[ "$left" = "./morvane-$(id -u) " ] || fail "the temporary folder holds more than the planted folder: $left"
[ -z "$(ls -A "$planted")" ] || fail "something was put into the planted folder: $(ls -A "$planted")"
[ -d "$XDG_CACHE_HOME/morvane" ] || fail "the copies did not use the cache folder $XDG_CACHE_HOME/morvane"
[ -z "$(ls -A "$XDG_CACHE_HOME/morvane")" ] ||
    fail "the cache folder keeps files of a copy that ended: $(ls -A "$XDG_CACHE_HOME/morvane")"

expected=$(
    cat <<INI
[Options]
cAldfaerMap=$E2E_SAMPLE/Aldfaer
mnSelected=1
mnAllemaal=0
GrKl=0
ExactReset=1
[Window]
Top=47
Left=83
INI
)
actual=$(tr -d '\r' <"$E2E_INI")
[ "$actual" = "$expected" ] || fail "settings file after exit:
$actual
--- expected:
$expected"
step "PASS"
