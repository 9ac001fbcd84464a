#!/usr/bin/env bash
# Aldfaer started from the menu ("Bestand" > "Aldfaer starten"), with the Aldfaer folder inside a Wine
# prefix and a stand-in for Wine on PATH that runs the stand-in Aldfaer: it only opens the first tree,
# edits the second and leaves the third alone. While it runs the title says so; when it ends the
# first tree has its old time back to the nanosecond, the second keeps its edit, the third is
# untouched, and the overview says what was done. Then the late start: the stand-in runs while
# Morvane does not, and the next Morvane puts the opened tree back from the overview.
# Usage: start-aldfaer.sh PATH/TO/morvane PATH/TO/stand_in_aldfaer
# shellcheck source=e2e-lib.sh
source "$(dirname "$0")/e2e-lib.sh"
STAND_IN=$(realpath "${2:?usage: $0 PATH/TO/morvane PATH/TO/stand_in_aldfaer}")

start_xvfb
start_window_manager
make_sample
trees="$E2E_SAMPLE/Stambomen"
opened="$trees/Familie de Vries.aldf"
edited="$trees/Kwartierstaat.aldf"
untouched="$trees/Archief/Oude stamboom.ALDF"
touch -d '2024-12-05 23:55:54.123456789' "$opened"
before_opened=$(stat -c %y "$opened")
before_untouched=$(stat -c %y "$untouched")

# The Aldfaer folder inside a prefix, as Wine makes one.
prefix="$E2E_WORK/prefix"
mkdir -p "$prefix/dosdevices" "$prefix/drive_c"
: >"$prefix/system.reg"
mv "$E2E_SAMPLE/Aldfaer" "$prefix/drive_c/Aldfaer"
printf '[Options]\r\ncAldfaerMap=%s\r\n' "$prefix/drive_c/Aldfaer" >"$E2E_INI"
# Wine, as far as Morvane can tell: it notes how it was called and runs the stand-in a moment later.
mkdir "$E2E_WORK/bin"
cat >"$E2E_WORK/bin/wine" <<SH
#!/bin/sh
printf '%s|%s|%s\n' "\$*" "\$WINEPREFIX" "\$(pwd)" >"$E2E_WORK/wine.log"
sleep 1
exec "$STAND_IN" "$opened" "$edited" "$untouched"
SH
chmod +x "$E2E_WORK/bin/wine"
export PATH="$E2E_WORK/bin:$PATH"

step "X server on $DISPLAY; starting Morvane"
start_morvane
wait_for_window "${MAIN_TITLE}Familie de Vries\.aldf$" 20000 "the main window"
main=$FOUND_WINDOW
click_control "$main" MenuItem3
sleep 0.3
# Past the folder items to "Aldfaer starten".
xdo key Down Down Down Down Return
wait_for_window "${MAIN_TITLE}Familie de Vries\.aldf - Aldfaer is gestart$" 5000 "the title that says Aldfaer runs"
step "Aldfaer runs"
wait_for_window '^Stamboomoverzicht$' 10000 "the overview after Aldfaer ended"
overview=$FOUND_WINDOW
step "overview shown"
screenshot "$overview" start-aldfaer-overview.png

expected="$prefix/drive_c/Aldfaer/Aldfaer.exe|$prefix|$prefix/drive_c/Aldfaer"
[ "$(cat "$E2E_WORK/wine.log")" = "$expected" ] || fail "Wine was called as '$(cat "$E2E_WORK/wine.log")', not '$expected'"
[ "$(stat -c %y "$opened")" = "$before_opened" ] || fail "the opened tree is at $(stat -c %y "$opened"), not $before_opened"
[ "$(cat "$edited")" = "sample tree
 bewerkt" ] || fail "the edited tree holds '$(cat "$edited")'"
[ "$(stat -c %Y "$edited")" -gt "$(date -d '2023-06-15' +%s)" ] || fail "the edited tree lost its new time"
[ "$(stat -c %y "$untouched")" = "$before_untouched" ] || fail "the untouched tree changed time"
xdo search --onlyvisible --name "${MAIN_TITLE}Familie de Vries\.aldf$" >/dev/null ||
    fail "the title still says Aldfaer runs: $(xdo getwindowname "$main")"

step "closing Morvane; the stand-in runs without it"
xdo windowfocus --sync "$main"
xdo key Escape
wait_for_exit "$MORVANE_PID" 5000 "Morvane"
"$E2E_WORK/bin/wine"
[ "$(stat -c %y "$opened")" != "$before_opened" ] || fail "the stand-in did not move the opened tree's time"

start_morvane
wait_for_window "${MAIN_TITLE}Familie de Vries\.aldf$" 20000 "the main window of the next run"
main=$FOUND_WINDOW
click_control "$main" MenuItem5
sleep 0.3
# Past the two list modes to "Stamboomoverzicht".
xdo key Down Down Down Return
wait_for_window '^Stamboomoverzicht$' 10000 "the overview"
overview=$FOUND_WINDOW
xdo windowfocus --sync "$overview"
# From the list to "Herstel alle verschoven" ("Herstel" is disabled without a selection).
xdo key Tab space
deadline=$(($(now_ms) + 5000))
until [ "$(stat -c %y "$opened")" = "$before_opened" ]; do
    (($(now_ms) < deadline)) || fail "the next run did not put the opened tree back: $(stat -c %y "$opened")"
    sleep 0.05
done
[ "$(stat -c %y "$untouched")" = "$before_untouched" ] || fail "the untouched tree changed time"
step "the next run put the opened tree back"
screenshot "$overview" start-aldfaer-late.png
echo PASS
