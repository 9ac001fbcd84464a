#!/usr/bin/env bash
# The reset: Morvane remembers the last-used tree's time at start, Aldfaer moves it later, and
# "Zet datum terug" puts the remembered time back exactly, as a new settings file has it. Closing
# with Alt+F4 then ends the program normally.
# Usage: reset.sh PATH/TO/morvane
# shellcheck source=e2e-lib.sh
source "$(dirname "$0")/e2e-lib.sh"

start_xvfb
make_sample
tree="$E2E_SAMPLE/Stambomen/Familie de Vries.aldf"
# An odd second with a fraction: the exact reset keeps both.
touch -d '2024-12-05 23:55:55.742' "$tree"
restored_epoch=1733439355 # 2024-12-05 23:55:55 in Central European time
restored_text='2024-12-05 23:55:55.742000000 +0100'

step "X server on $DISPLAY; starting Morvane"
start_morvane
wait_for_window "${MAIN_TITLE}Familie de Vries\.aldf$" 20000 "the main window"
main=$FOUND_WINDOW
step "main window up"
wait_for_start_up

# Aldfaer closes the tree and so moves its time on.
touch -d '2025-01-17 14:03:27.5' "$tree"
[ "$(stat -c %y "$tree")" = '2025-01-17 14:03:27.500000000 +0100' ] || fail "touch did not move the tree's time"

click_control "$main" btnReset

deadline=$(($(now_ms) + 3000))
until [ "$(stat -c %Y "$tree")" = "$restored_epoch" ]; do
    if xdo search --onlyvisible --name '^Fout$' >/dev/null; then
        fail "the reset showed its error message"
    fi
    (($(now_ms) < deadline)) || fail "the tree's time was not set back after a click on Zet datum terug: $(stat -c %y "$tree")"
    sleep 0.05
done
[ "$(stat -c %y "$tree")" = "$restored_text" ] ||
    fail "the tree's time is $(stat -c %y "$tree"), expected $restored_text"
if xdo search --onlyvisible --name '^(Fout|Informatie)$' >/dev/null; then
    fail "a message box appeared after a successful reset"
fi

step "time set back; closing with Alt+F4"
xdo windowfocus --sync "$main"
xdo key --clearmodifiers alt+F4
wait_for_exit "$MORVANE_PID" 10000 "Morvane after Alt+F4"
[ "$EXIT_CODE" = 0 ] || fail "Morvane ended with exit code $EXIT_CODE"
[ "$(stat -c %y "$tree")" = "$restored_text" ] || fail "the tree's time changed at exit: $(stat -c %y "$tree")"
step "PASS"
