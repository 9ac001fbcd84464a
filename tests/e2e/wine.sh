#!/usr/bin/env bash
# Aldfaer run under Wine, in a prefix that Wine itself makes: with no settings file Morvane finds
# C:\Aldfaer in $WINEPREFIX without a message, takes the last-used tree that Aldfaer.iniprogram names
# by a Windows path (in another case than on disk), and "Zet datum terug" sets that file's time back.
# The folder it remembers is the Linux folder. Skips (77) when Wine is not installed.
# Usage: wine.sh PATH/TO/morvane
# shellcheck disable=SC2034 # read by e2e-lib.sh
E2E_LIMIT=170 # making a prefix takes Wine a while
# shellcheck source=e2e-lib.sh
source "$(dirname "$0")/e2e-lib.sh"

# shellcheck source=../../scripts/find-wine.sh
source "$(dirname "$0")/../../scripts/find-wine.sh"
if ! find_wine; then
    echo "SKIP: wine64 is not installed (scripts/install-deps.sh installs it)"
    exit 77
fi

# Wine links the user's Documents to $HOME and reads the XDG folders: both stay in the test's folder.
export HOME="$E2E_WORK/home" XDG_CONFIG_HOME="$E2E_WORK/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
mkdir -m 700 "$E2E_WORK/tmp" "$E2E_WORK/runtime"
export TMPDIR="$E2E_WORK/tmp" XDG_RUNTIME_DIR="$E2E_WORK/runtime"
export WINEPREFIX="$E2E_WORK/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The prefix's wineserver and the programs it serves are no children of this shell.
e2e_script_cleanup() {
    "$wineserver" -k 2>/dev/null
}

step "making a Wine prefix with $("$wine" --version)"
# No X server yet: nothing Wine might show at its first start can get in the way.
timeout 150 env -u DISPLAY "$wine" wineboot -i >"$E2E_WORK/wineboot.log" 2>&1 ||
    fail "wineboot did not make the prefix: $(tail -n 5 "$E2E_WORK/wineboot.log")"
"$wineserver" -k 2>/dev/null || true
[ -L "$WINEPREFIX/dosdevices/c:" ] || fail "Wine made no drive C: in $WINEPREFIX"
user=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public -printf '%f\n' | head -n 1)
[ -n "$user" ] || fail "Wine made no user folder in $WINEPREFIX/drive_c/users"
step "prefix ready for user $user"

ald="$WINEPREFIX/drive_c/Aldfaer"
mkdir -p "$ald"
: >"$ald/Aldfaer.exe"
: >"$ald/Aldfaer.ini"
tree="$WINEPREFIX/drive_c/users/$user/Documents/Familie.aldf"
printf 'tree\n' >"$tree"
printf '[Main]\r\nRecent=C:\\USERS\\%s\\documents\\FAMILIE.ALDF\r\n[Path]\r\nFileHistory0=C:\\users\\%s\\Documents\\Familie.aldf\r\n' \
    "$user" "$user" >"$ald/Aldfaer.iniprogram"
touch -d '2024-12-05 23:55:55.742' "$tree"
restored_text='2024-12-05 23:55:55.742000000 +0100'

start_xvfb
step "X server on $DISPLAY; starting Morvane with no settings file"
start_morvane
# The title names the file as it is on disk, which only the tree found in the prefix gives.
wait_for_window "${MAIN_TITLE}Familie\.aldf$" 20000 "the main window on the tree in the prefix"
main=$FOUND_WINDOW
if xdo search --onlyvisible --name '^(Fout|Informatie)$' >/dev/null; then
    fail "a message box appeared at start: C:\\Aldfaer did not pass the check"
fi
screenshot "$main" wine-main.png
step "main window up"
wait_for_start_up

# Aldfaer closes the tree and so moves its time on.
touch -d '2025-01-17 14:03:27.5' "$tree"
reset_and_wait "$main" "$tree" "$restored_text" 3000

step "time set back; closing with Alt+F4"
xdo windowfocus --sync "$main"
xdo key --clearmodifiers alt+F4
wait_for_exit "$MORVANE_PID" 10000 "Morvane after Alt+F4"
[ "$EXIT_CODE" = 0 ] || fail "Morvane ended with exit code $EXIT_CODE"
settings="$XDG_CONFIG_HOME/morvane/morvane.ini"
grep -qxF "cAldfaerMap=$ald"$'\r' "$settings" ||
    fail "the settings do not keep the Linux folder $ald: $(grep -a cAldfaerMap "$settings")"
step "PASS"
