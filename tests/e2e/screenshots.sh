#!/usr/bin/env bash
# The pictures in docs/ are taken the way a user sees the windows: under a window manager, each with
# the frame it drew around it, cut from the screen. A picture taken so is as large as the frame,
# shows the title bar above the window, and the window inside it pixel for pixel.
# Usage: screenshots.sh PATH/TO/morvane
# shellcheck source=e2e-lib.sh
source "$(dirname "$0")/e2e-lib.sh"

command -v import >/dev/null || {
    echo "SKIP: ImageMagick's import is not installed (scripts/install-deps.sh installs it)"
    exit 77
}
start_xvfb
start_window_manager
make_sample

start_morvane
wait_for_window "$MAIN_TITLE" 20000 "the main window"
main=$FOUND_WINDOW
xdo mousemove 1023 767
sleep 0.5

picture="$E2E_WORK/main.png"
client="$E2E_WORK/client.png"
frame_geometry "$main"
extents=$(xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
IFS=, read -r left right top bottom <<<"$extents"
((top > 0)) || fail "openbox gave the main window no title bar: extents $extents"
# The window itself, as its own drawable holds it, sits inside the picture unchanged. Taken again
# when the folder box's text cursor blinked between the two.
for attempt in 1 2 3 4 5; do
    frame_shot "$main" "$picture" || fail "no picture of the main window"
    import -window "$main" "$client"
    read -r width height <<<"$(identify -format '%w %h' "$picture")"
    [ "$width,$height" = "$FRAME_W,$FRAME_H" ] ||
        fail "the picture is ${width}x$height; the window in its frame is ${FRAME_W}x$FRAME_H"
    read -r client_w client_h <<<"$(identify -format '%w %h' "$client")"
    convert "$picture" -crop "${client_w}x${client_h}+${left}+${top}" +repage "$E2E_WORK/inner.png"
    differ=$(compare -metric AE "$E2E_WORK/inner.png" "$client" null: 2>&1 || true)
    [ "$differ" = 0 ] && break
    ((attempt < 5)) || fail "$differ pixels of the window differ between the picture and the window"
done
# The title bar is the window manager's, not the window's menu bar.
title=$(convert "$picture" -crop "${FRAME_W}x${top}+0+0" +repage -format '%[fx:mean]' info:)
menu=$(convert "$client" -crop "${client_w}x${top}+0+0" +repage -format '%[fx:mean]' info:)
[ "$title" != "$menu" ] || fail "the top of the picture looks like the window's own menu bar"
step "PASS: the picture is the window in its frame, ${width}x$height"
