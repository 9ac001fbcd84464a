#!/usr/bin/env bash
# Takes screenshots of the companion windows under Xvfb with a window manager, as a user reaches them
# and as they show on the screen, frame and all: the help window's
# three pages (F1), the addresses window (Ctrl+A), the about window's two pages (Ctrl+I) and the
# read-only recovery dialog (after a refused "Zet datum terug" of a read-only tree), the question
# before a reset over an edited tree, and the trees' overview with a tree in every state.
# Usage: scripts/screenshot-windows.sh [OUTDIR]   (default docs/; needs a built build/gui/app/morvane)
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-docs}
bin=${MORVANE_BIN:-build/gui/app/morvane}
# shellcheck source=x-session.sh
source scripts/x-session.sh
work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${WM_PID:-}" "${XVFB_PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
sample=$(bash scripts/make-sample.sh "$work/sample")
mkdir -m 700 "$work/tmp" "$work/runtime"
mkdir -p "$out"
# A fourth tree in the history, to be gone by the time the overview is shown.
printf 'sample tree\n' >"$sample/Stambomen/Familie Bakker.aldf"
printf 'FileHistory3=%s\n' "$sample/Stambomen/Familie Bakker.aldf" >>"$sample/Aldfaer/Aldfaer.iniprogram"

start_x_server 1280x1024x24
start_openbox "$work/openbox" /dev/null
LANG=nl_NL.UTF-8 LC_ALL=nl_NL.UTF-8 XDG_CONFIG_HOME="$sample/config" TMPDIR="$work/tmp" \
    XDG_RUNTIME_DIR="$work/runtime" MORVANE_TEST_REPORT_GEOMETRY="$work/geometry" "$bin" >/dev/null 2>&1 &
app_pid=$!

window() { # title pattern -> id of the shown window
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ] && {
            echo "$id"
            return
        }
        sleep 0.1
    done
    echo "screenshot-windows: no window '$1'; shown are:" >&2
    for id in $(xdotool search --onlyvisible --class morvane); do echo "  '$(xdotool getwindowname "$id")'" >&2; done
    exit 1
}
shot() { # window id, file name
    sleep 0.5
    frame_shot "$1" "$out/$2"
    echo "$out/$2"
}
click() { # window id, x, y in the window
    xdotool mousemove --window "$1" "$2" "$3" click 1
    xdotool mousemove 1279 1023
}

main=$(window '^Morvane [0-9][0-9.]* \| ')
xdotool windowfocus --sync "$main"

xdotool key F1
help=$(window '^Help en meer$')
shot "$help" help-gebruik.png
# The tabs, left to right, in the window's own coordinates.
click "$help" 165 12
shot "$help" help-synchronisatie.png
click "$help" 290 12
shot "$help" help-wijzigingen.png

xdotool windowfocus --sync "$main"
xdotool key ctrl+a
adressen=$(window '^Adressen$')
shot "$adressen" adressen.png

xdotool windowfocus --sync "$main"
xdotool key ctrl+i
# The about window has no title: it is the one window of the program not seen before.
for _ in $(seq 100); do
    about=$(xdotool search --onlyvisible --class morvane | grep -vxE "$main|$help|$adressen" | head -n 1) && break
    sleep 0.1
done
shot "$about" about.png
click "$about" 160 15
shot "$about" about-software.png
xdotool windowfocus --sync "$about"
xdotool key alt+o
sleep 1

# A read-only tree refuses the reset; answering the message offers the recovery dialog.
chmod a-w "$sample/Stambomen/Familie de Vries.aldf"
read -r x y w h < <(awk '$1 == "btnReset" { print $2, $3, $4, $5 }' "$work/geometry")
xdotool windowfocus --sync "$main"
click "$main" $((x + w / 2)) $((y + h / 2))
xdotool windowfocus --sync "$(window '^Fout$')"
xdotool key Return
shot "$(window '^ResetForm$')" resetform.png
# The tree made writable again and edited from outside: the reset asks before it hides the edit.
chmod u+w "$sample/Stambomen/Familie de Vries.aldf"
printf 'sample tree, one person more\n' >"$sample/Stambomen/Familie de Vries.aldf"
xdotool windowfocus --sync "$main"
click "$main" $((x + w / 2)) $((y + h / 2))
question=$(window '^Bevestigen$')
shot "$question" reset-question.png
xdotool windowfocus --sync "$question"
xdotool key Return

# The overview (Stambomen > Stamboomoverzicht): "Familie de Vries" was edited above, "Kwartierstaat"
# only opened (its time moved, its contents not), "Familie Bakker" has gone.
touch "$sample/Stambomen/Kwartierstaat.aldf"
rm "$sample/Stambomen/Familie Bakker.aldf"
read -r x y w h < <(awk '$1 == "MenuItem5" { print $2, $3, $4, $5 }' "$work/geometry")
xdotool windowfocus --sync "$main"
click "$main" $((x + w / 2)) $((y + h / 2))
sleep 0.3
xdotool key Down Down Down Return
overview=$(window '^Stamboomoverzicht$')
shot "$overview" overzicht.png
