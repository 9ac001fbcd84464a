#!/usr/bin/env bash
# The keys of the main window on a real X server: F1 shows the help window beside the main window,
# Escape ends the program, and the settings, the help window's position among them, are written.
# Usage: help-keys.sh PATH/TO/morvane
# shellcheck source=e2e-lib.sh
source "$(dirname "$0")/e2e-lib.sh"

start_xvfb
make_sample

step "X server on $DISPLAY; starting Morvane"
start_morvane
wait_for_window "$MAIN_TITLE" 20000 "the main window"
main=$FOUND_WINDOW
window_geometry "$main"
main_x=$WIN_X main_y=$WIN_Y main_w=$WIN_W
step "main window at $main_x,$main_y, $main_w wide"

xdo windowfocus --sync "$main"
xdo key --clearmodifiers F1
wait_for_window '^Help en meer$' 5000 "the help window after F1"
help=$FOUND_WINDOW
window_geometry "$help"
screen_w=$(xdo getdisplaygeometry | cut -d' ' -f1)
if ((main_x + main_w + WIN_W > screen_w)); then
    expected_x=$((main_x - WIN_W - 2))
else
    expected_x=$((main_x + main_w + 2))
fi
[ "$WIN_X,$WIN_Y" = "$expected_x,$main_y" ] ||
    fail "the help window is at $WIN_X,$WIN_Y, expected $expected_x,$main_y (beside the main window)"
help_x=$WIN_X help_y=$WIN_Y
screenshot root help-keys.png
step "help window beside the main window at $help_x,$help_y"

xdo windowfocus --sync "$main"
xdo key --clearmodifiers Escape
wait_for_exit "$MORVANE_PID" 10000 "Morvane after Escape"
[ "$EXIT_CODE" = 0 ] || fail "Morvane ended with exit code $EXIT_CODE"
[ -f "$E2E_INI" ] || fail "no settings file was written at $E2E_INI"
ini=$(tr -d '\r' <"$E2E_INI")
for line in "Top=$main_y" "Left=$main_x" "GrKl=0"; do
    grep -qxF "$line" <<<"$ini" || fail "the settings lack $line:"$'\n'"$ini"
done
# The help window wrote where it stood when the main window took the keyboard back.
awk '/^\[WindowH\]$/ { s = 1; next } /^\[/ { s = 0 } s' <<<"$ini" | sort >"$E2E_WORK/windowh"
printf 'Left=%s\nTop=%s\n' "$help_x" "$help_y" | diff - "$E2E_WORK/windowh" >&2 ||
    fail "section WindowH does not hold the help window's position:"$'\n'"$ini"
step "PASS"
