#!/usr/bin/env bash
# The companion windows under a window manager (openbox), with the main window near the right edge
# of the screen so that they go to its left: each is placed 2 pixels from the main window's frame,
# the first time too, and each one Morvane shows is in front, with the keyboard, also over the help
# window, which stays on top of other programs: the addresses window (Ctrl+A), the error box of a
# refused reset and the read-only recovery dialog that follows it.
# Usage: companions.sh PATH/TO/morvane
# shellcheck source=e2e-lib.sh
source "$(dirname "$0")/e2e-lib.sh"

start_xvfb
start_window_manager
make_sample
tree="$E2E_SAMPLE/Stambomen/Familie de Vries.aldf"
# Read-only: "Zet datum terug" is refused, and the recovery dialog is offered.
chmod a-w "$tree"
screen_w=$(xdo getdisplaygeometry | cut -d' ' -f1)
printf '[Window]\r\nTop=60\r\nLeft=%s\r\n' $((screen_w - 440)) >>"$E2E_INI"

# Where a window stands in the window manager's stacking order, bottom first.
stacking_index() {
    local id
    id=$(printf '0x%x' "$1")
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ' ' | tr ',' '\n' |
        awk -v id="$id" 'tolower($0) == tolower(id) { print NR; exit }'
}
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# //p'; }

# The companion stands left of the main window, 2 pixels from its frame, at its top.
expect_left_of_main() {
    local window=$1 what=$2
    frame_geometry "$window"
    [ $((FRAME_X + FRAME_W + 2)) = "$main_x" ] && [ "$FRAME_Y" = "$main_y" ] ||
        fail "$what: frame at $FRAME_X,$FRAME_Y, ${FRAME_W} wide; expected its right edge 2 pixels left of $main_x, top $main_y"
}

# `front` is above `behind` in the stacking order and has the keyboard.
expect_in_front() {
    local front=$1 behind=$2 what=$3 deadline
    deadline=$(($(now_ms) + 3000))
    until (($(stacking_index "$front") > $(stacking_index "$behind"))) &&
        [ "$(active_window)" = "$(printf '0x%x' "$front")" ]; do
        (($(now_ms) < deadline)) ||
            fail "$what is not in front with the keyboard: stacking $(xprop -root _NET_CLIENT_LIST_STACKING), active $(active_window)"
        sleep 0.05
    done
}

step "X server on $DISPLAY with openbox; starting Morvane"
start_morvane
wait_for_window "$MAIN_TITLE" 20000 "the main window"
main=$FOUND_WINDOW
frame_geometry "$main"
main_x=$FRAME_X main_y=$FRAME_Y
step "main window frame at $main_x,$main_y"

xdo windowfocus --sync "$main"
xdo key --clearmodifiers F1
wait_for_window '^Help en meer$' 5000 "the help window after F1"
help=$FOUND_WINDOW
sleep 0.3
expect_left_of_main "$help" "the help window, shown for the first time"
step "help window left of the main window"

xdo windowfocus --sync "$main"
xdo key --clearmodifiers ctrl+a
wait_for_window '^Adressen$' 5000 "the addresses window after Ctrl+A"
adres=$FOUND_WINDOW
sleep 0.3
expect_left_of_main "$adres" "the addresses window, shown for the first time"
expect_in_front "$adres" "$help" "the addresses window, shown over the help window"
step "addresses window in front of the help window"

click_control "$main" btnReset
wait_for_window '^Fout$' 5000 "the error box of the refused reset"
expect_in_front "$FOUND_WINDOW" "$help" "the error box"
xdo key --clearmodifiers Return
wait_for_window '^ResetForm$' 5000 "the read-only recovery dialog"
recovery=$FOUND_WINDOW
sleep 0.3
expect_left_of_main "$recovery" "the recovery dialog"
expect_in_front "$recovery" "$help" "the recovery dialog, shown over the help window"
expect_in_front "$recovery" "$adres" "the recovery dialog, shown over the addresses window"
screenshot root companions.png
step "recovery dialog in front"

# Shown again, the help window comes to the front once more.
xdo windowfocus --sync "$main"
xdo key --clearmodifiers F1
expect_in_front "$help" "$recovery" "the help window, shown again"
step "PASS"
