#!/usr/bin/env bash
# Renders the program's icon from packaging/morvane.svg: the hicolor PNGs under packaging/icons/,
# the Windows icon packaging/morvane.ico and the window icon resources/morvane.png (64 px). The
# results are checked in, so a build needs no rasterizer; run this after changing the SVG.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert (imagemagick); installs them if missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
svg="$root/packaging/morvane.svg"
sizes=(16 24 32 48 64 128 256)

bash "$root/scripts/install-deps.sh" librsvg2-bin imagemagick

pngs=()
for s in "${sizes[@]}"; do
    out="$root/packaging/icons/${s}x${s}/morvane.png"
    mkdir -p "$(dirname "$out")"
    rsvg-convert --width "$s" --height "$s" --format png "$svg" --output "$out"
    pngs+=("$out")
done
cp "$root/packaging/icons/64x64/morvane.png" "$root/resources/morvane.png"

# Windows wants 16, 24, 32, 48 and 256 in an .ico; the other sizes cost little and help other scales.
# -strip keeps dates out of the file, so an unchanged SVG gives an unchanged .ico.
convert "${pngs[@]}" -strip "$root/packaging/morvane.ico"

identify "$root/packaging/morvane.ico"
