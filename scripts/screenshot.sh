#!/usr/bin/env bash
# Takes a screenshot of Morvane on the sample folder under Xvfb (for the README).
# Usage: scripts/screenshot.sh [OUT.png]   (needs a built build/app/morvane)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
bin=${MORVANE_BIN:-build/app/morvane}

work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
sample=$(bash scripts/make-sample.sh "$work/sample")

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x640x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
DISPLAY=$display LANG=nl_NL.UTF-8 LC_ALL=nl_NL.UTF-8 XDG_CONFIG_HOME="$sample/config" "$bin" >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 50); do
    DISPLAY=$display xdotool search --name '^Morvane 1.0' >/dev/null 2>&1 && break
    sleep 0.2
done
sleep 1
window=$(DISPLAY=$display xdotool search --name '^Morvane 1.0' | head -n 1)
mkdir -p "$(dirname "$out")"
DISPLAY=$display import -window "$window" "$out"
echo "$out"
