#!/usr/bin/env bash
# Takes the README's screenshot of the Windows program under Wine: the packed Morvane.exe in a fresh
# prefix of its own, with Dutch as Windows' language, on a sample Aldfaer folder at C:\Aldfaer whose
# trees lie in the user's Documents; the main window with its frame, cut from the screen of an Xvfb
# with openbox as it shows there.
# Usage: scripts/screenshot-windows-build.sh [OUT.png]   (default docs/screenshot-windows.png; needs
# build-windows/dist/ from scripts/windows.sh --no-tests)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

out=${1:-docs/screenshot-windows.png}
case "$out" in /*) ;; *) out="$root/$out" ;; esac
version=$(sed -n 's/^project(Morvane VERSION \([0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)
program="build-windows/dist/morvane-$version-win64/Morvane.exe"
[ -f "$program" ] || {
    echo "screenshot-windows-build: no $program; run scripts/windows.sh --no-tests first" >&2
    exit 1
}
bash scripts/install-deps.sh wine64 xvfb xdotool x11-utils imagemagick openbox fonts-wine locales
# shellcheck source=find-wine.sh
source scripts/find-wine.sh
if ! find_wine; then
    echo "screenshot-windows-build: wine64 not found" >&2
    exit 1
fi
# shellcheck source=x-session.sh
source scripts/x-session.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-shot.XXXXXX")
cleanup() {
    WINEPREFIX="$work/wine" "$wineserver" -k 2>/dev/null || true
    kill "${WM_PID:-}" "${XVFB_PID:-}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$work/tmp" "$work/runtime"
export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime"
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI \
    QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME
# Wine takes Windows' language from the C library's locale: a Dutch one of our own, so the dates read
# as a Dutch Windows writes them, whatever locales this machine has made. It names the Windows user
# after $USER: a sample user, as in the README's examples.
# The sample's times are meant in Dutch time, for touch and for Wine alike.
export TZ=Europe/Amsterdam
mkdir "$work/locale"
localedef -i nl_NL -f UTF-8 "$work/locale/nl_NL.UTF-8"
dutch=(LOCPATH="$work/locale" LANG=nl_NL.UTF-8 LC_ALL=nl_NL.UTF-8 USER=jan LOGNAME=jan)

echo "Making a Wine prefix in $WINEPREFIX"
timeout 150 env -u DISPLAY "${dutch[@]}" "$wine" wineboot -i >"$work/wineboot.log" 2>&1
timeout 60 "$wineserver" -w
user=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 ! -name Public -printf '%f\n' | head -n 1)
docs="$WINEPREFIX/drive_c/users/$user/Documents"
docs_win="C:\\users\\$user\\Documents"

# Aldfaer itself is not needed: the folder check only looks for these two files.
ald="$WINEPREFIX/drive_c/Aldfaer"
mkdir -p "$ald" "$docs/Stambomen/Archief"
: >"$ald/Aldfaer.exe"
: >"$ald/Aldfaer.ini"
printf 'sample tree\n' | tee "$docs/Stambomen/Familie de Vries.aldf" "$docs/Stambomen/Kwartierstaat.aldf" \
    "$docs/Stambomen/Archief/Oude stamboom.ALDF" >/dev/null
touch -d '2024-12-05 23:55:54' "$docs/Stambomen/Familie de Vries.aldf"
touch -d '2023-06-14 09:12:30' "$docs/Stambomen/Kwartierstaat.aldf"
touch -d '2019-02-28 17:45:00' "$docs/Stambomen/Archief/Oude stamboom.ALDF"
printf '[Main]\r\nRecent=%s\r\n[Path]\r\nFileHistory0=%s\r\nFileHistory1=%s\r\nFileHistory2=%s\r\n' \
    "$docs_win\\Stambomen\\Familie de Vries.aldf" "$docs_win\\Stambomen\\Familie de Vries.aldf" \
    "$docs_win\\Stambomen\\Kwartierstaat.aldf" "$docs_win\\Stambomen\\Archief\\Oude stamboom.ALDF" \
    >"$ald/Aldfaer.iniprogram"

start_x_server 1024x768x24
start_openbox "$work/openbox" /dev/null
env "${dutch[@]}" "$wine" "$program" >"$work/morvane.log" 2>&1 </dev/null &
disown # ended with the prefix's other programs at the end
for _ in $(seq 150); do
    xdotool search --onlyvisible --name '^Morvane [0-9]' >/dev/null 2>&1 && break
    sleep 0.2
done
window=$(xdotool search --onlyvisible --name '^Morvane [0-9]' | head -n 1) || {
    echo "screenshot-windows-build: the main window did not appear" >&2
    cat "$work/morvane.log" >&2
    exit 1
}
# The pointer out of the way, so that no control shows it hovering.
xdotool mousemove 1023 767
sleep 1
mkdir -p "$(dirname "$out")"
frame_shot "$window" "$out"
echo "$out"
