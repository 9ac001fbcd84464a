#!/usr/bin/env bash
# Where the Windows test programs run under Wine, for scripts/windows.sh and for running one of them
# by hand: a private Wine prefix and X server (a primary screen of 1920x1080, as the placement rule's
# cases assume), Qt's Windows platform plugin, the Qt and MinGW DLLs, Qt's plugins and its Dutch
# translations found where they are, and one time zone.
#
#   bash scripts/wine-tests.sh PROGRAM.exe [GoogleTest options]
#       runs one test program that scripts/windows.sh built, e.g.
#       bash scripts/wine-tests.sh build-windows/morvane/tests/gui/mainwindow/mainform_tests.exe --gtest_filter='MainFormTest.*'
#
# Sourced, it defines wine_tests_start QT WORK (prefix and X server in the folder WORK, which the
# caller removes), wine_test_run PROGRAM [OPTIONS...] and wine_tests_stop. MORVANE_WINE_TZ: the time
# zone (default Europe/Amsterdam). The Qt is MORVANE_QT_WINDOWS when it names an unpacked Qt, or the
# one scripts/windows.sh unpacked in the cache folder.

# shellcheck source=find-wine.sh
source "$(dirname "${BASH_SOURCE[0]}")/find-wine.sh"
wine_xvfb_pid=
# shellcheck source=x-session.sh
source "$(dirname "${BASH_SOURCE[0]}")/x-session.sh"

windows_path() { echo "Z:${1//\//\\}"; }

wine_tests_start() {
    local qt=$1 work=$2 dir
    if ! find_wine; then
        echo "wine-tests: wine64 not found" >&2
        return 1
    fi
    mkdir -p "$work/tmp" "$work/runtime" "$work/config"
    chmod 0700 "$work/runtime"
    export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
    export TZ="${MORVANE_WINE_TZ:-Europe/Amsterdam}"
    # Wine stores Windows' Unicode file names in the Unix locale's encoding: make that UTF-8 whatever
    # the caller's locale is, or names such as "Frédérique" cannot be created.
    export LC_ALL=C.UTF-8
    # The test programs find Qt's and MinGW's DLLs where they are, as Windows paths.
    WINEPATH="$(windows_path "$qt/bin")"
    for dir in /usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib; do
        WINEPATH+=";$(windows_path "$dir")"
    done
    export WINEPATH
    # Wine hands no variable that begins with QT_ to a Windows program; it hands WINEQT_X on as QT_X.
    # Qt's warnings go to standard error, not to the debugger, so that they are in the log.
    WINEQT_PLUGIN_PATH="$(windows_path "$qt/plugins")"
    export WINEQT_QPA_PLATFORM=windows WINEQT_PLUGIN_PATH WINEQT_FORCE_STDERR_LOGGING=1
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING \
        QT_FONT_DPI QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME
    wine_qt=$qt

    start_x_server 1920x1080x24 "$work/xvfb.log" || return 1
    wine_xvfb_pid=$XVFB_PID

    "$wine" wineboot --init >/dev/null 2>&1 || true
    # Wine places and activates the windows itself, as Windows does, rather than leaving that to an X
    # window manager: there is none, and Wine would wait two seconds for one each time a window hides.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    "$wineserver" -w
}

# Runs the test program in its own folder. Beside it goes a qt.conf naming the Qt and the Dutch
# translations (Debian's, the same version), as an installed program has them beside it; with '/',
# as Qt reads a '\' there as an escape.
wine_test_run() {
    local program=$1
    shift
    printf '[Paths]\r\nPrefix = Z:%s\r\nTranslations = Z:/usr/share/qt6/translations\r\n' "$wine_qt" \
        >"$(dirname "$program")/qt.conf"
    (cd "$(dirname "$program")" && timeout 900 "$wine" "$program" --gtest_color=no "$@")
}

wine_tests_stop() {
    "$wineserver" -k 2>/dev/null || true
    if [ -n "$wine_xvfb_pid" ]; then
        kill "$wine_xvfb_pid" 2>/dev/null || true
        wine_xvfb_pid=
    fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    if (($# == 0)); then
        sed -n '2,14p' "$0"
        exit 2
    fi
    program="$(realpath "$1")"
    shift
    qt="${MORVANE_QT_WINDOWS:-}"
    [ -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ] || qt="${XDG_CACHE_HOME:-$HOME/.cache}/morvane-build/qt6.4.2-mingw64"
    work="$(mktemp -d "${TMPDIR:-/tmp}/morvane-wine-tests.XXXXXX")"
    trap 'wine_tests_stop; rm -rf "$work"' EXIT
    wine_tests_start "$qt" "$work"
    wine_test_run "$program" "$@"
fi
