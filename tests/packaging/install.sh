#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a Linux desktop needs from it: the
# program in bin/, a valid menu entry whose Exec= and Icon= name installed files, and the icon in
# every hicolor size, each PNG as large as its folder says.
#   install.sh CMAKE BUILD_DIR PROGRAM
set -euo pipefail
cmake=$1 build=$2 program=$3

prefix="$(mktemp -d "${TMPDIR:-/tmp}/morvane-install.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmp -s "$program" "$prefix/bin/morvane" || fail "bin/morvane is not the built program"
[ -x "$prefix/bin/morvane" ] || fail "bin/morvane is not executable"

desktop="$prefix/share/applications/morvane.desktop"
if [ -f "$desktop" ]; then
    if ! command -v desktop-file-validate >/dev/null; then
        fail "desktop-file-validate is missing (package desktop-file-utils)"
    else
        # Warnings leave the exit status at 0, so any report counts.
        report="$(desktop-file-validate --no-hints "$desktop" 2>&1)" || true
        [ -z "$report" ] || fail "desktop-file-validate: $report"
    fi
    exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
    icon_name="$(sed -n 's/^Icon=//p' "$desktop")"
    [ -x "$prefix/bin/$exec_name" ] || fail "Exec=$exec_name names no installed program"
else
    fail "share/applications/morvane.desktop is missing"
    icon_name=morvane
fi

icons="$prefix/share/icons/hicolor"
[ -f "$icons/scalable/apps/$icon_name.svg" ] || fail "scalable/apps/$icon_name.svg is missing"
for size in 16 24 32 48 64 128 256; do
    png="$icons/${size}x${size}/apps/$icon_name.png"
    if [ ! -f "$png" ]; then
        fail "${size}x${size}/apps/$icon_name.png is missing"
        continue
    fi
    # A PNG's width and height are the two big-endian words after its 8-byte signature and IHDR's header.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
    if [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
        fail "${size}x${size}/apps/$icon_name.png is ${width}x${height}"
    fi
done

if ((failures)); then exit 1; fi
echo "installed and checked in $prefix"
