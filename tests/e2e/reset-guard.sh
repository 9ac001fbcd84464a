#!/usr/bin/env bash
# The reset over an edit: Morvane remembers the tree's time and contents at start; the tree is then
# edited and saved from outside. "Zet datum terug" must ask first, and "Nee" (the default, taken
# with Enter) must leave the tree's new time on disk.
# Usage: reset-guard.sh PATH/TO/morvane
# shellcheck source=e2e-lib.sh
source "$(dirname "$0")/e2e-lib.sh"

start_xvfb
make_sample
tree="$E2E_SAMPLE/Stambomen/Familie de Vries.aldf"

step "X server on $DISPLAY; starting Morvane"
start_morvane
wait_for_window "${MAIN_TITLE}Familie de Vries\.aldf$" 20000 "the main window"
main=$FOUND_WINDOW
step "main window up"
wait_for_start_up

# Aldfaer saves an edit: other contents, a new time.
printf 'sample tree, one person more\n' >"$tree"
touch -d '2025-01-17 14:03:27.5' "$tree"
edited_text='2025-01-17 14:03:27.500000000 +0100'
[ "$(stat -c %y "$tree")" = "$edited_text" ] || fail "touch did not move the tree's time"

click_control "$main" btnReset
wait_for_window '^Bevestigen$' 5000 "the question about the changed contents"
question=$FOUND_WINDOW
screenshot "$question" reset-guard-question.png
[ "$(stat -c %y "$tree")" = "$edited_text" ] || fail "the tree's time changed before the question was answered"

step "question shown; answering with Enter (Nee)"
xdo windowfocus --sync "$question"
xdo key --clearmodifiers Return
deadline=$(($(now_ms) + 3000))
while xdo search --onlyvisible --name '^Bevestigen$' >/dev/null; do
    (($(now_ms) < deadline)) || fail "the question did not close on Enter"
    sleep 0.05
done
sleep 0.3 # time for a write that must not come
[ "$(stat -c %y "$tree")" = "$edited_text" ] ||
    fail "after Nee the tree's time is $(stat -c %y "$tree"), expected $edited_text"
if xdo search --onlyvisible --name '^(Fout|Informatie)$' >/dev/null; then
    fail "a message box appeared after Nee"
fi

step "time left alone; closing with Alt+F4"
xdo windowfocus --sync "$main"
xdo key --clearmodifiers alt+F4
wait_for_exit "$MORVANE_PID" 10000 "Morvane after Alt+F4"
[ "$EXIT_CODE" = 0 ] || fail "Morvane ended with exit code $EXIT_CODE"
[ "$(stat -c %y "$tree")" = "$edited_text" ] || fail "the tree's time changed at exit: $(stat -c %y "$tree")"
step "PASS"
