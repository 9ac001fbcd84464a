#!/usr/bin/env bash
# Builds Morvane for 64-bit Windows on Linux: the whole project (core, windows, the program with its
# icon, version details and manifest, every test program) cross-compiled with MinGW-w64 against a Qt
# for MinGW into build-windows/; packs what a Windows user downloads, a zip and an installer, into
# build-windows/dist/; then runs every test program under Wine, on an X server of its own with Qt's
# Windows platform plugin, and prints how many tests passed, failed and were skipped, with each skip's
# reason; last, installs, runs and uninstalls the installer under Wine. Installs what it needs.
#
#   scripts/windows.sh              build, pack, and run every test program under Wine
#   scripts/windows.sh --no-tests   build the program and pack it only
#
# The Qt: MORVANE_QT_WINDOWS names the archive qt6.4.2-mingw64.tar.xz, a folder that holds it, or an
# unpacked Qt. Without it, the Qt unpacked or made by an earlier run in the cache folder
# (${XDG_CACHE_HOME:-~/.cache}/morvane-build) is used, or one is made there once from Debian's own
# source package with scripts/windows-qt/build.sh, which takes about an hour on two cores.
# MORVANE_JOBS: compile jobs (default: one per processor). MORVANE_WINE_TZ: the tests' time zone.
#
# Exits non-zero when a build step fails, the program lacks a resource, a test fails, a test program
# ends abnormally, no test ran or the installer's end-to-end test fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-windows"
jobs="${MORVANE_JOBS:-$(nproc)}"
run_tests=1
case "${1:-}" in
"") ;;
--no-tests) run_tests=0 ;;
*)
    sed -n '2,17p' "$0"
    exit 2
    ;;
esac
qt_version=6.4.2
qt_name="qt$qt_version-mingw64"
started=$(date +%s)
elapsed() { echo "$(($(date +%s) - started)) s"; }

# --- Tools -------------------------------------------------------------------------------------
# Qt's host tools (moc, uic, rcc) come from Debian's qt6-base-dev-tools, which must be the same
# version as the Qt for MinGW; Qt's Dutch translations from qt6-translations-l10n.
bash "$root/scripts/install-deps.sh" cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    qt6-base-dev-tools qt6-translations-l10n googletest libxxhash-dev libxml2-utils xz-utils zip nsis \
    wine64 xvfb xauth xdotool fonts-wine fonts-liberation2 fonts-inconsolata openbox x11-utils xclip

# shellcheck source=find-wine.sh
source "$root/scripts/find-wine.sh"
if ! find_wine; then
    echo "windows.sh: wine64 not found" >&2
    exit 1
fi

# --- The Qt for MinGW ---------------------------------------------------------------------------
cache="${XDG_CACHE_HOME:-$HOME/.cache}/morvane-build"
is_qt() { [ -f "$1/lib/cmake/Qt6/qt.toolchain.cmake" ]; }
unpack_qt() { # archive -> the Qt unpacked in the cache folder
    local archive=$1
    if ! is_qt "$cache/$qt_name" || [ "$archive" -nt "$cache/$qt_name/.unpacked" ]; then
        echo "== Unpacking $archive into $cache"
        rm -rf "$cache/$qt_name"
        mkdir -p "$cache"
        tar -xJf "$archive" -C "$cache"
        is_qt "$cache/$qt_name" || {
            echo "windows.sh: $archive holds no $qt_name/ with a Qt in it" >&2
            exit 1
        }
        touch "$cache/$qt_name/.unpacked"
    fi
    qt="$cache/$qt_name"
}
given="${MORVANE_QT_WINDOWS:-}"
if [ -n "$given" ]; then
    if is_qt "$given"; then
        qt="$(cd "$given" && pwd)"
    elif [ -f "$given" ]; then
        unpack_qt "$(realpath "$given")"
    elif [ -f "$given/$qt_name.tar.xz" ]; then
        unpack_qt "$(realpath "$given/$qt_name.tar.xz")"
    else
        echo "windows.sh: MORVANE_QT_WINDOWS=$given is neither a Qt for MinGW, nor its archive, nor a folder holding $qt_name.tar.xz" >&2
        exit 1
    fi
elif is_qt "$cache/$qt_name"; then
    qt="$cache/$qt_name"
else
    echo "== No Qt for MinGW given (MORVANE_QT_WINDOWS) and none in $cache"
    echo "   Making Qt $qt_version for Windows from Debian's qt6-base source package into $cache/$qt_name."
    echo "   This happens once and takes about an hour on two cores."
    if ! grep -rqsE '^(Types: *deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d; then
        echo "   Adding Debian's source packages to apt's sources (/etc/apt/sources.list.d/morvane-deb-src.sources)."
        sudo=""
        if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
            $sudo tee /etc/apt/sources.list.d/morvane-deb-src.sources >/dev/null
        $sudo apt-get update -qq
    fi
    bash "$root/scripts/install-deps.sh" qt6-base-dev dpkg-dev
    mkdir -p "$cache/qt-work"
    JOBS="$jobs" bash "$root/scripts/windows-qt/build.sh" "$cache/$qt_name" "$cache/qt-work"
    rm -rf "$cache/qt-work"
    qt="$cache/$qt_name"
fi
echo "Qt for Windows: $qt"
mingw_runtime=(/usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)

# --- GoogleTest and xxHash for the target -------------------------------------------------------
# Debian ships GoogleTest's source only; xxHash is one header, the same for every target (it gets a
# folder of its own, as /usr/include would hand the MinGW compiler the host's C headers).
gtest_prefix="$build/googletest"
toolchain="$qt/lib/cmake/Qt6/qt.toolchain.cmake"
if ((run_tests)) && [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
    echo "== Building GoogleTest with MinGW-w64"
    cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=OFF >/dev/null
    cmake --build "$build/googletest-build" -j "$jobs"
    cmake --install "$build/googletest-build" >/dev/null
fi
mkdir -p "$build/xxhash"
cp -p /usr/include/xxhash.h "$build/xxhash/"

# --- The project ----------------------------------------------------------------------------------
echo "== Building Morvane for Windows in $build/morvane"
tests_flag=$( ((run_tests)) && echo ON || echo OFF)
# Test programs are listed when they run, through Wine, not when they are linked.
cmake -S "$root" -B "$build/morvane" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DMORVANE_WERROR=ON -DMORVANE_BUILD_BENCH=OFF -DMORVANE_BUILD_TESTS="$tests_flag" \
    -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" -DXXHASH_INCLUDE_DIR="$build/xxhash" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
cmake --build "$build/morvane" -j "$jobs"
program="$build/morvane/gui/app/Morvane.exe"
echo "Built in $(elapsed)"

# --- The program's resources ----------------------------------------------------------------------
# Read back from the program file: the icon group, the version details (the same as the project's
# version) and the manifest that makes it aware of each monitor's scaling.
version="$(sed -n 's/^project(Morvane VERSION \([0-9]*\)\.\([0-9]*\).*/\1.\2/p' "$root/CMakeLists.txt")"
xmllint --noout "$build/morvane/packaging/morvane.manifest" # Windows refuses a program whose manifest is no XML
x86_64-w64-mingw32-windres -i "$program" -O rc -o "$build/Morvane.rc"
missing=()
for want in '14 /* RT_GROUP_ICON */' '/* Has 7 elements.  */' \
    '1 VERSIONINFO' " FILEVERSION ${version/./, }, 0, 0" " PRODUCTVERSION ${version/./, }, 0, 0" \
    "VALUE \"FileVersion\", \"$version\"" "VALUE \"ProductVersion\", \"$version\"" 'VALUE "ProductName", "Morvane"' \
    'VALUE "OriginalFilename", "Morvane.exe"' 'VALUE "Translation", 0x413, 1200' \
    '1 24 /* RT_MANIFEST */' "name=\"\"Morvane\"\" version=\"\"$version.0.0\"\"" \
    '>true/pm</dpiAware>' '>PerMonitorV2, PerMonitor</dpiAwareness>'; do
    grep -qF -- "$want" "$build/Morvane.rc" || missing+=("$want")
done
if ((${#missing[@]})); then
    echo "windows.sh: the program's resources (read back into $build/Morvane.rc) lack:" >&2
    printf '    %s\n' "${missing[@]}" >&2
    exit 1
fi
echo "Resources: icon group of 7 sizes, version $version, manifest with per-monitor DPI awareness"

# --- What a Windows user downloads ----------------------------------------------------------------
# The program and exactly the DLLs it loads, followed from file to file: Qt's, MinGW's runtime, and the
# platform and style plugins with theirs. Windows' own DLLs are on every Windows.
dist="$build/dist"
folder="$dist/morvane-$version-win64"
rm -rf "$dist"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/translations"
cp "$program" "$folder/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
cp /usr/share/qt6/translations/qtbase_nl.qm "$folder/translations/"
# Qt's prefix is the program's folder, so it finds its translations there.
printf '[Paths]\r\nPrefix = .\r\n' >"$folder/qt.conf"
find_dll() { # the DLL's file where it is shipped from; nothing for one of Windows itself
    local name=$1 dir
    for dir in "$qt/bin" "${mingw_runtime[@]}"; do
        if [ -f "$dir/$name" ]; then
            echo "$dir/$name"
            return 0
        fi
    done
    return 0
}
pending=("$folder/Morvane.exe" "$folder/platforms/qwindows.dll" "$folder/styles/qwindowsvistastyle.dll")
while ((${#pending[@]})); do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r name; do
        [ -e "$folder/$name" ] && continue
        found=$(find_dll "$name")
        [ -n "$found" ] || continue # a DLL of Windows itself
        cp "$found" "$folder/"
        pending+=("$folder/$name")
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
x86_64-w64-mingw32-strip --strip-unneeded "$folder"/*.exe "$folder"/*.dll "$folder"/*/*.dll
(cd "$dist" && zip -qr "morvane-$version-win64.zip" "morvane-$version-win64")
echo "Packed: $dist/morvane-$version-win64.zip ($(du -h "$dist/morvane-$version-win64.zip" | cut -f1)):"
(cd "$folder" && find . -type f | sort | sed 's|^\./|    |')

# The installer (NSIS, packaging/morvane.nsi) of the same folder. Its uninstaller removes exactly the
# files packed here, listed for it as Delete lines, and then each folder, deepest first, when empty.
installer_started=$(date +%s)
setup="$dist/morvane-$version-setup.exe"
remove_list="$build/installer-files.nsh"
# shellcheck disable=SC2016 # $INSTDIR is the installer's, not the shell's
{
    echo '!macro MORVANE_REMOVE_FILES'
    (cd "$folder" && find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|')
    (cd "$folder" && find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|')
    echo '!macroend'
} >"$remove_list"
makensis -V2 -WX -DVERSION="$version" -DDIST="$folder" -DFILES="$remove_list" -DOUTFILE="$setup" \
    "$root/packaging/morvane.nsi"
echo "Installer: $setup ($(du -h "$setup" | cut -f1), made in $(($(date +%s) - installer_started)) s)"
if ((!run_tests)); then
    echo "Done in $(elapsed)"
    exit 0
fi

# --- Wine: a private prefix and X server, removed afterwards ---------------------------------------
# The test programs the build defines now, not whatever an older layout left in the build folder.
mapfile -t programs < <(ninja -C "$build/morvane" -t targets all | sed -n 's|^\(tests/[^:]*_tests\.exe\): .*|\1|p' |
    sort | sed "s|^|$build/morvane/|")
if ((${#programs[@]} == 0)); then
    echo "windows.sh: no test programs were built" >&2
    exit 1
fi
built=$(date +%s)
work="$(mktemp -d "${TMPDIR:-/tmp}/morvane-windows.XXXXXX")"
# shellcheck source=scripts/wine-tests.sh
source "$root/scripts/wine-tests.sh"
# A folder that takes no new file but holds a writable Morvane.ini, for the in-place save. Root
# ignores permission bits, so the folder is made immutable where that is allowed; the test checks
# that creating a file in it really fails before it is handed over.
locked="$work/locked"
mkdir "$locked"
printf 'old\r\n' >"$locked/Morvane.ini"
chattr +i "$locked" 2>/dev/null || chmod 0555 "$locked"
if touch "$locked/probe" 2>/dev/null; then
    rm -f "$locked/probe"
    echo "windows.sh: cannot make a folder refuse new files here; the in-place save test is skipped"
else
    export MORVANE_LOCKED_FOLDER="Z:${locked//\//\\}"
fi
cleanup() {
    wine_tests_stop
    chattr -i "$locked" 2>/dev/null || true
    chmod 0755 "$locked"
    rm -rf "$work"
}
trap cleanup EXIT

echo "== Preparing Wine in $work/wine"
wine_tests_start "$qt" "$work"

# --- Run ------------------------------------------------------------------------------------------
passed=0
failed=0
skipped=0
broken=()
log="$build/tests.log"
: >"$log"
echo "== Running ${#programs[@]} test programs under $("$wine" --version) on $DISPLAY (TZ=$TZ)"
for test_program in "${programs[@]}"; do
    name="$(basename "$test_program" .exe)"
    out="$work/$name.out"
    status=0
    wine_test_run "$test_program" >"$out" 2>&1 || status=$?
    sed -i 's/\r$//' "$out" # Windows ends its lines in CR LF
    cat "$out" >>"$log"
    # GoogleTest's closing lines: "[  PASSED  ] N tests.", "[  FAILED  ] N tests, listed below:", ...
    p="$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$out" | tail -n 1)"
    f="$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$out" | tail -n 1)"
    s="$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$out" | tail -n 1)"
    p="${p:-0}" f="${f:-0}" s="${s:-0}"
    passed=$((passed + p))
    failed=$((failed + f))
    skipped=$((skipped + s))
    printf '%-22s %3d passed, %d failed, %d skipped (exit %d)\n' "$name" "$p" "$f" "$s" "$status"
    grep -E '^\[  FAILED  \] [A-Za-z_][^ ]*' "$out" | grep -v 'listed below' | sed 's/ (.*//' | sort -u |
        sed 's/^\[  FAILED  \] /    failed: /' || true
    # Each skip with its reason: the lines GoogleTest prints between "Skipped" and "[  SKIPPED ]".
    awk '/: Skipped$/ { reason = ""; collecting = 1; next }
         collecting && /^\[  SKIPPED \] / { sub(/^\[  SKIPPED \] /, ""); sub(/ \(.*/, "");
                                            printf "    skipped: %s: %s\n", $0, reason; collecting = 0; next }
         collecting { reason = reason (reason == "" ? "" : " ") $0 }' "$out"
    if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then
        broken+=("$name (exit $status)")
        tail -n 20 "$out" | sed 's/^/    | /'
    fi
done

echo "Full output: $log"
if ((${#broken[@]})); then
    echo "Test programs that ended abnormally: ${broken[*]}"
fi
echo "Tests ran in $(($(date +%s) - built)) s"
echo "windows: $passed passed, $failed failed, $skipped skipped ($(elapsed) in all)"
if ((failed > 0 || ${#broken[@]} > 0 || passed == 0)); then
    exit 1
fi

# The installer, end to end under Wine in a prefix of its own (77: skipped for a missing tool, said why).
installer_status=0
MORVANE_E2E_ARTIFACTS="$build" bash "$root/tests/e2e/windows-installer.sh" "$setup" || installer_status=$?
if ((installer_status != 0 && installer_status != 77)); then exit 1; fi
