#!/usr/bin/env bash
# Takes a screenshot of Morvane on the sample folder under Xvfb with a window manager (for the README):
# the main window with its frame, cut from the screen as it shows there.
# Usage: scripts/screenshot.sh [--scale FACTOR] [--many] [OUT.png]   (needs a built build/gui/app/morvane)
#   --scale FACTOR  Qt's scale factor (QT_SCALE_FACTOR), e.g. 1.25 or 1.5 for a screen at 125 or 150 %
#   --many          the longest state: a long tree name and 50,001 trees in the list
set -euo pipefail
cd "$(dirname "$0")/.."

scale=1
sample_args=()
out=docs/screenshot.png
while (($#)); do
    case "$1" in
    --scale)
        scale=${2:?--scale needs a factor}
        shift 2
        ;;
    --many)
        sample_args=(--many)
        shift
        ;;
    -h | --help)
        sed -n '2,5p' "$0"
        exit 0
        ;;
    *)
        out=$1
        shift
        ;;
    esac
done
bin=${MORVANE_BIN:-build/gui/app/morvane}
# shellcheck source=x-session.sh
source scripts/x-session.sh

work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${WM_PID:-}" "${XVFB_PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
sample=$(bash scripts/make-sample.sh "${sample_args[@]}" "$work/sample")
# Its own temp and runtime folders, so a Morvane already running elsewhere is never met.
mkdir -m 700 "$work/tmp" "$work/runtime"

start_x_server 1280x1024x24
start_openbox "$work/openbox" /dev/null
LANG=nl_NL.UTF-8 LC_ALL=nl_NL.UTF-8 QT_SCALE_FACTOR=$scale XDG_CONFIG_HOME="$sample/config" \
    TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" "$bin" >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 150); do
    xdotool search --onlyvisible --name '^Morvane [0-9]' >/dev/null 2>&1 && break
    sleep 0.2
done
# The longest state's tree search runs once the window is up; the list is full when the count is.
sleep 1
while xdotool search --onlyvisible --name '^Stambomen zoeken$' >/dev/null 2>&1; do
    sleep 0.2
done
window=$(xdotool search --onlyvisible --name '^Morvane [0-9]' | head -n 1)
# The pointer out of the way, so that no control shows it hovering.
xdotool mousemove 1279 1023
sleep 0.5
mkdir -p "$(dirname "$out")"
frame_shot "$window" "$out"
echo "$out"
