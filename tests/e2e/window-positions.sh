#!/usr/bin/env bash
# Under a window manager (openbox), a window that is started and closed without being moved is
# stored where it was: five starts and exits in the compact view and five in the full view leave
# Top and Left as they were. A view switched back and forth during a run does not move it either.
# Usage: window-positions.sh PATH/TO/morvane
# shellcheck source=e2e-lib.sh
E2E_LIMIT=120
source "$(dirname "$0")/e2e-lib.sh"

start_xvfb
start_window_manager
make_sample

stored_position() { tr -d '\r' <"$E2E_INI" | awk -F= '/^\[/ { s = $0 } s == "[Window]" && ($1 == "Top" || $1 == "Left") { printf "%s=%s ", $1, $2 }'; }

# One run: start, wait for the window, optionally do something, close with Escape.
run_once() {
    local what=$1 action=${2:-}
    start_morvane
    wait_for_window "$MAIN_TITLE" 20000 "the main window ($what)"
    local main=$FOUND_WINDOW
    frame_geometry "$main"
    step "$what: frame at $FRAME_X,$FRAME_Y"
    if [ -n "$action" ]; then "$action" "$main"; fi
    xdo windowfocus --sync "$main"
    xdo key --clearmodifiers Escape
    wait_for_exit "$MORVANE_PID" 10000 "Morvane after Escape ($what)"
}

switch_view_twice() {
    local main=$1 height
    # Beeld -> Groot or Klein, there and back; each switch changes the window's height.
    for _ in 1 2; do
        frame_geometry "$main"
        height=$FRAME_H
        click_control "$main" Beeld
        sleep 0.3
        xdo key --clearmodifiers Down Return
        sleep 0.3
        frame_geometry "$main"
        [ "$FRAME_H" != "$height" ] || fail "Beeld did not switch the view (the window stays $height high)"
    done
}

for view in 1 0; do
    name=$([ "$view" = 1 ] && echo compact || echo full)
    printf '[Window]\r\nTop=27\r\nLeft=40\r\n[Options]\r\ncAldfaerMap=%s\r\nGrKl=%s\r\n' "$E2E_SAMPLE/Aldfaer" "$view" >"$E2E_INI"
    before=$(stored_position)
    for i in 1 2 3 4 5; do
        run_once "$name view, start $i"
        after=$(stored_position)
        [ "$after" = "$before" ] || fail "$name view, start $i: stored $before became $after"
    done
    run_once "$name view, switched twice" switch_view_twice
    after=$(stored_position)
    [ "$after" = "$before" ] || fail "$name view with the view switched twice: stored $before became $after"
    # The frame stands where it was stored.
    [ "$FRAME_X,$FRAME_Y" = "40,27" ] || fail "$name view: the frame stands at $FRAME_X,$FRAME_Y, stored 40,27"
done
step "PASS"
