#!/usr/bin/env bash
# Takes a screenshot of Morvane on the sample folder under Xvfb (for the README).
# Usage: scripts/screenshot.sh [--scale FACTOR] [--many] [OUT.png]   (needs a built build/app/morvane)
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
bin=${MORVANE_BIN:-build/app/morvane}

work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
sample=$(bash scripts/make-sample.sh "${sample_args[@]}" "$work/sample")
# Its own temp and runtime folders, so a Morvane already running elsewhere is never met.
mkdir -m 700 "$work/tmp" "$work/runtime"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
DISPLAY=$display LANG=nl_NL.UTF-8 LC_ALL=nl_NL.UTF-8 QT_SCALE_FACTOR=$scale XDG_CONFIG_HOME="$sample/config" \
    TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" "$bin" >/dev/null 2>&1 &
app_pid=$!
# The tree search of the longest state can take a few seconds before the window shows.
for _ in $(seq 150); do
    DISPLAY=$display xdotool search --onlyvisible --name '^Morvane 1.0' >/dev/null 2>&1 && break
    sleep 0.2
done
sleep 1
window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Morvane 1.0' | head -n 1)
mkdir -p "$(dirname "$out")"
DISPLAY=$display import -window "$window" "$out"
echo "$out"
