# shellcheck shell=bash
# Sourced by the screenshot scripts, the end-to-end tests and the Windows test runs: an X server of
# their own, a window manager on it, the frame it gives a window, and pictures of a window as it shows
# on the screen. A picture is cut from the whole screen: `import -window ID` takes only the window's
# own drawable, without the frame the window manager draws around it, and on some X servers without
# its colours.

# Starts Xvfb with one screen of $1 (WIDTHxHEIGHTxDEPTH, at 96 dpi, no TCP) on a display no other X
# server holds, and waits until it answers. Its output goes to the file $2 (default: nowhere).
# Exports DISPLAY; the server's process id goes to XVFB_PID. A number is tried only when neither its
# socket nor its lock file exists; should another server take it all the same, ours ends at once and
# the next number is tried.
start_x_server() {
    local size=$1 log=${2:-/dev/null} tool first n pid
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null || {
            echo "$tool is not installed (scripts/install-deps.sh installs it)" >&2
            return 1
        }
    done
    # From somewhere in a wide range, so that runs started together seldom try the same numbers.
    first=$((100 + RANDOM % 400))
    for ((n = first; n < first + 50; n++)); do
        if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
            continue
        fi
        # -noreset: otherwise the server resets when its last client (the probe below) leaves, and
        # refuses connections while it does.
        Xvfb ":$n" -screen 0 "$size" -dpi 96 -nolisten tcp -noreset >"$log" 2>&1 &
        pid=$!
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            if DISPLAY=":$n" timeout 2 xdotool getdisplaygeometry >/dev/null 2>&1; then
                # What answered may be a server that took the number first; ours then ends at once.
                sleep 0.2
                if kill -0 "$pid" 2>/dev/null; then
                    # shellcheck disable=SC2034 # for the caller
                    XVFB_PID=$pid
                    export DISPLAY=":$n"
                    return 0
                fi
                break
            fi
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    echo "no X server could be started (tried :$first to :$((first + 49)))" >&2
    return 1
}

# Starts openbox, with its default settings, on $DISPLAY and waits until it manages the screen.
# Its settings folder is $1 (made if missing; nothing is read from the user's own), its log $2.
# Its process id goes to WM_PID.
start_openbox() {
    local config=$1 log=$2 deadline
    command -v openbox >/dev/null || {
        echo "openbox is not installed (scripts/install-deps.sh installs it)" >&2
        return 1
    }
    mkdir -p "$config"
    XDG_CONFIG_HOME="$config" openbox --sm-disable >"$log" 2>&1 &
    WM_PID=$!
    deadline=$(($(date +%s%3N) + 10000))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        if (($(date +%s%3N) > deadline)) || ! kill -0 "$WM_PID" 2>/dev/null; then
            echo "openbox did not take over $DISPLAY within 10 s" >&2
            return 1
        fi
        sleep 0.05
    done
}

# The window's frame as the window manager drew it, on the screen: FRAME_X, FRAME_Y, FRAME_W,
# FRAME_H. From xwininfo: under a reparenting window manager xdotool counts the frame twice.
frame_geometry() {
    local info extents left right top bottom x y w h
    info=$(xwininfo -id "$1") || return 1
    x=$(awk -F: '/Absolute upper-left X/ { print $2 + 0 }' <<<"$info")
    y=$(awk -F: '/Absolute upper-left Y/ { print $2 + 0 }' <<<"$info")
    w=$(awk -F: '/^ *Width:/ { print $2 + 0 }' <<<"$info")
    h=$(awk -F: '/^ *Height:/ { print $2 + 0 }' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
    [ -n "$extents" ] || extents=0,0,0,0
    IFS=, read -r left right top bottom <<<"$extents"
    FRAME_X=$((x - left)) FRAME_Y=$((y - top))
    FRAME_W=$((w + left + right)) FRAME_H=$((h + top + bottom))
}

# Writes the window, frame and all, as it shows on the screen now, to the PNG file $2.
frame_shot() {
    local window=$1 file=$2
    frame_geometry "$window" || return 1
    import -window root -crop "${FRAME_W}x${FRAME_H}+${FRAME_X}+${FRAME_Y}" +repage "$file"
}
