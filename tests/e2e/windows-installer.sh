#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix that Wine itself makes, as a user meets it: installed
# silently (/S), it leaves the program, a Start-menu shortcut, an uninstaller and an entry in the
# installed programs. The installed program, with nothing of the build on its path, finds C:\Aldfaer
# and the tree Aldfaer.iniprogram names, shows that tree's time, and "Zet datum terug" sets it back on
# disk; it keeps its settings in %LOCALAPPDATA%\Morvane. A second start, through the shortcut, ends
# and the running copy says "U kunt Morvane maar een keer opstarten." The silent uninstall removes
# program, shortcut and entry, and leaves the settings. Skips (77) when a tool is missing.
# Usage: windows-installer.sh PATH/TO/morvane-VERSION-setup.exe
set -euo pipefail

setup=$(realpath "${1:?usage: $0 PATH/TO/morvane-VERSION-setup.exe}")
[ -f "$setup" ] || {
    echo "FAIL: no installer at $setup" >&2
    exit 1
}
# shellcheck source=../../scripts/find-wine.sh
source "$(dirname "$0")/../../scripts/find-wine.sh"
if ! find_wine; then
    echo "SKIP: wine64 is not installed (scripts/install-deps.sh installs it)"
    exit 77
fi
for tool in openbox xclip; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/windows.sh installs it)"
        exit 77
    fi
done

# shellcheck disable=SC2034 # read by e2e-lib.sh
E2E_LIMIT=300 # making a prefix takes Wine a while
# The library checks the program it is given: here that is Wine, which runs the one under test.
# shellcheck source=e2e-lib.sh
source "$(dirname "$0")/e2e-lib.sh" "$wine"

# Everything Wine and the program read or write stays in the test's folder: the prefix, the user's
# home (Wine links Documents to it) and the XDG folders (Wine would add menu entries there).
export HOME="$E2E_WORK/home" XDG_CONFIG_HOME="$E2E_WORK/config" XDG_DATA_HOME="$E2E_WORK/data" \
    XDG_CACHE_HOME="$E2E_WORK/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$E2E_WORK/tmp" "$E2E_WORK/runtime"
export TMPDIR="$E2E_WORK/tmp" XDG_RUNTIME_DIR="$E2E_WORK/runtime"
export WINEPREFIX="$E2E_WORK/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The installed program must find all it needs in its own folder: nothing of a build's Qt, and no
# platform plugin but its own Windows one.
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH

e2e_script_cleanup() {
    "$wineserver" -k 2>/dev/null
}

windows_path() { echo "Z:${1//\//\\}"; }
# A value of the uninstall entry as `reg query` prints it ("    Name    REG_SZ    value").
reg_value() { awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print; exit }' <<<"$entry"; }
# Process ids of the Morvane.exe copies running in this prefix (Wine names a process by its Windows path).
morvane_processes() {
    local dir
    for dir in /proc/[0-9]*; do
        tr '\0' '\n' 2>/dev/null <"$dir/cmdline" | head -n 1 | grep -q '\\Morvane\.exe$' || continue
        tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "${dir#/proc/}"
    done
    return 0
}
# Ends when every program of the prefix has ended (the uninstaller runs from a copy of itself).
wait_for_wine() {
    timeout "$1" "$wineserver" -w || fail "Wine's programs did not end within $1 s"
}

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane'
version=$(sed -n 's/^project(Morvane VERSION \([0-9]*\.[0-9]*\).*/\1/p' "$E2E_SOURCE_DIR/CMakeLists.txt")

step "making a Wine prefix with $("$wine" --version)"
timeout 150 env -u DISPLAY "$wine" wineboot -i >"$E2E_WORK/wineboot.log" 2>&1 ||
    fail "wineboot did not make the prefix: $(tail -n 5 "$E2E_WORK/wineboot.log")"
wait_for_wine 60
user=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public -printf '%f\n' | head -n 1)
[ -n "$user" ] || fail "Wine made no user folder in $WINEPREFIX/drive_c/users"
profile="$WINEPREFIX/drive_c/users/$user"
installed="$profile/AppData/Local/Programs/Morvane"
installed_win="C:\\users\\$user\\AppData\\Local\\Programs\\Morvane"
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Morvane.lnk"
settings="$profile/AppData/Local/Morvane/Morvane.ini"

step "installing silently: $(basename "$setup")"
status=0
timeout 120 env -u DISPLAY "$wine" "$setup" /S >"$E2E_WORK/setup.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the installer ended with exit code $status: $(tail -n 5 "$E2E_WORK/setup.log")"
wait_for_wine 60
for file in Morvane.exe uninstall.exe qt.conf platforms/qwindows.dll styles/qwindowsvistastyle.dll \
    translations/qtbase_nl.qm; do
    [ -f "$installed/$file" ] || fail "the installer left no $file in $installed"
done
# The same files as the packed folder beside the installer, which the zip holds.
packed="${setup%-setup.exe}-win64"
if [ -d "$packed" ]; then
    diff -r -x uninstall.exe "$packed" "$installed" >"$E2E_WORK/diff.txt" 2>&1 ||
        fail "the installed files differ from $packed: $(head -n 5 "$E2E_WORK/diff.txt")"
fi
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
# The link holds its target's path (in UTF-16 as well as in the local code page).
tr -d '\0' <"$shortcut" | grep -qaF "$installed_win\\Morvane.exe" ||
    fail "the shortcut does not name $installed_win\\Morvane.exe"
entry=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r') || fail "no uninstall entry $key"
size_kb=$(du -sk --apparent-size "$installed" | cut -f1)
for check in "DisplayName=Morvane" "DisplayVersion=$version" "Publisher=Morvane" \
    "DisplayIcon=$installed_win\\Morvane.exe,0" "InstallLocation=$installed_win" \
    "UninstallString=\"$installed_win\\uninstall.exe\"" "QuietUninstallString=\"$installed_win\\uninstall.exe\" /S"; do
    [ "$(reg_value "${check%%=*}")" = "${check#*=}" ] ||
        fail "uninstall entry: ${check%%=*} is '$(reg_value "${check%%=*}")', not '${check#*=}'"
done
estimated=$(($(reg_value EstimatedSize)))
# In kilobytes, rounded per file by the installer: close to what the folder holds.
((estimated > size_kb * 9 / 10 && estimated < size_kb * 11 / 10)) ||
    fail "uninstall entry: EstimatedSize is $estimated KB; the folder holds $size_kb KB"
step "installed in $installed_win, shortcut and uninstall entry in place"

# Aldfaer's folder where Morvane looks first, naming a tree by a Windows path.
ald="$WINEPREFIX/drive_c/Aldfaer"
mkdir -p "$ald" "$profile/Documents/Stambomen"
: >"$ald/Aldfaer.exe"
: >"$ald/Aldfaer.ini"
tree="$profile/Documents/Stambomen/Familie de Vries.aldf"
tree_win="C:\\users\\$user\\Documents\\Stambomen\\Familie de Vries.aldf"
printf 'tree\n' >"$tree"
printf '[Main]\r\nRecent=%s\r\n[Path]\r\nFileHistory0=%s\r\n' "$tree_win" "$tree_win" >"$ald/Aldfaer.iniprogram"
touch -d '2024-12-05 23:55:55.742' "$tree"
# Shown as the reset writes it back: exactly, as a new settings file has it.
shown_time='05-12-2024 23:55:55'
restored_text='2024-12-05 23:55:55.742000000 +0100'

start_xvfb
start_window_manager
step "X server with openbox on $DISPLAY; starting the installed Morvane"
start_installed() {
    # Wine's own word on a DLL it cannot load goes to the log.
    WINEDEBUG=-all,err+module MORVANE_TEST_REPORT_GEOMETRY=$(windows_path "$E2E_GEOMETRY") \
        "$wine" "$installed_win\\Morvane.exe" >>"$E2E_LOG" 2>&1 </dev/null &
    MORVANE_PID=$!
    E2E_PIDS+=("$MORVANE_PID")
}
start_installed
first=$MORVANE_PID
deadline=$(($(now_ms) + 30000))
until xdo search --onlyvisible --name "${MAIN_TITLE}Familie de Vries\.aldf$" >/dev/null; do
    if ! kill -0 "$first" 2>/dev/null; then
        wait "$first" || EXIT_CODE=$?
        fail "the installed program ended at start (exit code ${EXIT_CODE:-0}) without its window"
    fi
    (($(now_ms) < deadline)) || fail "the main window on the tree did not appear within 30 s"
    sleep 0.1
done
wait_for_window "${MAIN_TITLE}Familie de Vries\.aldf$" 1000 "the main window on the tree"
main=$FOUND_WINDOW
if xdo search --onlyvisible --name '^(Fout|Informatie)$' >/dev/null; then
    fail "a message box appeared at start: C:\\Aldfaer did not pass the check"
fi
screenshot "$main" windows-installer-main.png

# What the window shows, from the program's own report (a label's line ends in a tab and its text).
deadline=$(($(now_ms) + 5000))
until [ -s "$E2E_GEOMETRY" ]; do
    (($(now_ms) < deadline)) || fail "the program did not report its controls in $E2E_GEOMETRY"
    sleep 0.05
done
shown() { awk -F'\t' -v name="$1" 'split($1, f, " ") && f[1] == name { print $2; exit }' "$E2E_GEOMETRY"; }
time_text=$(shown TimeDisplay)
[ "$(echo "$time_text" | xargs)" = "$shown_time" ] ||
    fail "the window shows the time '$time_text', not the tree's $shown_time"
[ "$(shown stLastDatabaseName)" = "$tree_win" ] ||
    fail "the window shows the last tree as '$(shown stLastDatabaseName)', not $tree_win"
step "the window shows $shown_time of $tree_win"

# Aldfaer closes the tree and so moves its time on.
touch -d '2025-01-17 14:03:27.5' "$tree"
reset_and_wait "$main" "$tree" "$restored_text" 5000
step "time set back to $restored_text"

# A second start, as a user makes it from the Start menu.
step "starting a second copy through the shortcut"
status=0
shortcut_win="C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Morvane.lnk"
timeout 30 "$wine" start /wait "$shortcut_win" >>"$E2E_LOG" 2>&1 </dev/null || status=$?
[ "$status" = 0 ] || fail "the second copy ended with exit code $status"
# Windows reports the second copy ended before Wine's process for it has gone: give it a moment.
deadline=$(($(now_ms) + 10000))
until [ "$(morvane_processes)" = "$first" ]; do
    (($(now_ms) < deadline)) ||
        fail "Morvane processes 10 s after the second start: $(morvane_processes | tr '\n' ' ')(the first is $first)"
    sleep 0.1
done
wait_for_window '^Informatie$' 5000 "the message box of the running copy"
box=$FOUND_WINDOW
[ "$(xprop -id "$box" _NET_WM_PID | sed -n 's/.* = //p')" = "$first" ] ||
    fail "the message box is not the first copy's"
[ "$(xdo search --onlyvisible --name '^Morvane ' | wc -l)" = 1 ] || fail "the second copy showed a window"
# The box's text, as a user copies it from any message box with Ctrl+C.
: | xclip -selection clipboard
xdo windowfocus --sync "$box"
xdo key --clearmodifiers ctrl+c
deadline=$(($(now_ms) + 5000))
until xclip -o -selection clipboard 2>/dev/null | grep -qF 'U kunt Morvane maar een keer opstarten.'; do
    (($(now_ms) < deadline)) ||
        fail "the message box does not say 'U kunt Morvane maar een keer opstarten.';" \
            "copied: $(xclip -o -selection clipboard 2>&1)"
    sleep 0.1
done
xdo key --clearmodifiers Return
deadline=$(($(now_ms) + 5000))
while xdo search --onlyvisible --name '^Informatie$' >/dev/null; do
    (($(now_ms) < deadline)) || fail "the message box did not close with Enter"
    sleep 0.05
done
step "the second copy ended; the running copy said so"

xdo windowfocus --sync "$main"
xdo key --clearmodifiers alt+F4
wait_for_exit "$first" 10000 "Morvane after Alt+F4"
[ "$EXIT_CODE" = 0 ] || fail "Morvane ended with exit code $EXIT_CODE"
[ -f "$settings" ] || fail "no settings file at $settings"
grep -qxF $'cAldfaerMap=C:\\Aldfaer\r' "$settings" ||
    fail "the settings do not keep C:\\Aldfaer: $(grep -a cAldfaerMap "$settings")"
kept=$(sha256sum <"$settings")
step "closed; settings in %LOCALAPPDATA%\\Morvane"

step "uninstalling silently"
status=0
timeout 60 "$wine" "$installed_win\\uninstall.exe" /S >>"$E2E_LOG" 2>&1 </dev/null || status=$?
[ "$status" = 0 ] || fail "the uninstaller ended with exit code $status"
wait_for_wine 60
[ ! -e "$installed" ] || fail "the uninstaller left $(cd "$installed" && find . | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut"
if "$wine" reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left the entry $key"; fi
[ -f "$settings" ] || fail "the uninstaller removed $settings"
[ "$(sha256sum <"$settings")" = "$kept" ] || fail "the uninstaller changed $settings"
step "PASS"
