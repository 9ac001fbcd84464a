#!/usr/bin/env bash
# Builds the core and its GoogleTest tests for 64-bit Windows with MinGW-w64 and runs every test
# program under Wine, so the Win32 platform layer meets the real calls. Before that it compiles the
# program's Windows resources (packaging/morvane.rc) and checks what ends up in a program file.
# Installs what it needs.
#
#   scripts/test-win32.sh            build in build-win32/ and run
#   MORVANE_WINE_TZ=America/New_York scripts/test-win32.sh    run in another time zone
#   MORVANE_JOBS=2 scripts/test-win32.sh                       at most 2 compile jobs (default: one per processor)
#
# Exits non-zero when a build step fails, the resources lack a part, a test fails, a test program
# crashes or no test ran.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-win32"
jobs="${MORVANE_JOBS:-$(nproc)}"

# --- Tools -------------------------------------------------------------------------------------
bash "$root/scripts/install-deps.sh" cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
    wine64 googletest libxml2-utils libxxhash-dev

wine="$(command -v wine64 || true)"
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
wineserver="$(command -v wineserver || true)"
if [ -z "$wineserver" ] && [ -x /usr/lib/wine/wineserver ]; then wineserver=/usr/lib/wine/wineserver; fi
if [ -z "$wine" ] || [ -z "$wineserver" ]; then
    echo "test-win32: wine64 not found" >&2
    exit 1
fi

toolchain="$root/cmake/mingw-w64-x86_64.cmake"

# --- The program's Windows resources -------------------------------------------------------------
# Qt is not there for MinGW on Debian, so the program itself is not cross-built; its resources are
# compiled and linked into an empty program, and read back from that program's .rsrc section.
echo "== Compiling the program's Windows resources"
resources="$build/resources"
mkdir -p "$resources"
# Windows refuses to start a program whose manifest is not well-formed XML.
xmllint --noout "$root/packaging/morvane.manifest"
x86_64-w64-mingw32-windres -O coff -i "$root/packaging/morvane.rc" -o "$resources/morvane.rc.o"
mingw_cc="$(command -v x86_64-w64-mingw32-gcc-posix || command -v x86_64-w64-mingw32-gcc)"
printf 'int main(void) { return 0; }\n' >"$resources/empty.c"
"$mingw_cc" -static -o "$resources/empty.exe" "$resources/empty.c" "$resources/morvane.rc.o"
x86_64-w64-mingw32-windres -i "$resources/empty.exe" -O rc -o "$resources/empty.rc"
version="$(sed -n 's/^project(Morvane VERSION \([0-9]*\)\.\([0-9]*\).*/\1.\2/p' "$root/CMakeLists.txt")"
missing=()
x86_64-w64-mingw32-objdump -p "$resources/empty.exe" >"$resources/empty.headers"
grep -qF 'Resource Directory [.rsrc]' "$resources/empty.headers" || missing+=("a resource directory")
for want in '14 /* RT_GROUP_ICON */' '/* Has 7 elements.  */' \
    '1 VERSIONINFO' " FILEVERSION ${version/./, }, 0, 0" " PRODUCTVERSION ${version/./, }, 0, 0" \
    "VALUE \"ProductVersion\", \"$version\"" 'VALUE "ProductName", "Morvane"' \
    'VALUE "OriginalFilename", "Morvane.exe"' 'VALUE "Translation", 0x413, 1200' \
    '1 24 /* RT_MANIFEST */' '>true/pm</dpiAware>' '>PerMonitorV2, PerMonitor</dpiAwareness>'; do
    grep -qF -- "$want" "$resources/empty.rc" || missing+=("$want")
done
if ((${#missing[@]})); then
    echo "test-win32: the program's resources (read back into $resources/empty.rc) lack:" >&2
    printf '    %s\n' "${missing[@]}" >&2
    exit 1
fi
echo "Resources: icon group of 7 sizes, version $version, manifest with per-monitor DPI awareness"

# --- GoogleTest for the target: Debian ships its source only ------------------------------------
gtest_prefix="$build/googletest"
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
    echo "== Building GoogleTest with MinGW-w64"
    cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=OFF >/dev/null
    cmake --build "$build/googletest-build" -j "$jobs"
    cmake --install "$build/googletest-build" >/dev/null
fi

# --- The core and its tests ---------------------------------------------------------------------
echo "== Building the core and its tests with MinGW-w64"
# xxHash is one header, the same for every target; it gets a folder of its own, as /usr/include
# would hand the MinGW compiler the host's C headers.
xxhash_dir="$build/xxhash"
mkdir -p "$xxhash_dir"
cp /usr/include/xxhash.h "$xxhash_dir/"
cmake -S "$root" -B "$build/morvane" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Debug \
    -DMORVANE_BUILD_GUI=OFF -DMORVANE_BUILD_BENCH=OFF -DMORVANE_WERROR=ON \
    -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" -DXXHASH_INCLUDE_DIR="$xxhash_dir" >/dev/null
cmake --build "$build/morvane" -j "$jobs"

mapfile -t programs < <(find "$build/morvane/tests" -name '*_tests.exe' -type f | sort)
if ((${#programs[@]} == 0)); then
    echo "test-win32: no test programs were built" >&2
    exit 1
fi

# --- Wine: a private prefix, removed afterwards ------------------------------------------------
export WINEPREFIX
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/morvane-wine.XXXXXX")"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export TZ="${MORVANE_WINE_TZ:-Europe/Amsterdam}"
# Wine stores Windows' Unicode file names in the Unix locale's encoding: make that UTF-8 whatever
# the caller's locale is, or names such as "Frédérique" cannot be created.
export LC_ALL=C.UTF-8
# A folder that takes no new file but holds a writable Morvane.ini, for the in-place save. Root
# ignores permission bits, so the folder is made immutable where that is allowed; the test checks
# that creating a file in it really fails before it is handed over.
locked="$(mktemp -d "${TMPDIR:-/tmp}/morvane-locked.XXXXXX")"
printf 'old\r\n' >"$locked/Morvane.ini"
chattr +i "$locked" 2>/dev/null || chmod 0555 "$locked"
if touch "$locked/probe" 2>/dev/null; then
    rm -f "$locked/probe"
    echo "test-win32: cannot make a folder refuse new files here; the in-place save test is skipped"
else
    export MORVANE_LOCKED_FOLDER="Z:${locked//\//\\}"
fi
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    chattr -i "$locked" 2>/dev/null || true
    chmod 0755 "$locked"
    rm -rf "$locked"
}
trap cleanup EXIT

echo "== Preparing Wine in $WINEPREFIX"
"$wine" wineboot --init >/dev/null 2>&1 || true
"$wineserver" -w

# --- Run ------------------------------------------------------------------------------------------
passed=0
failed=0
skipped=0
broken=()
log="$build/test-win32.log"
: >"$log"
echo "== Running ${#programs[@]} test programs under $("$wine" --version) (TZ=$TZ)"
for program in "${programs[@]}"; do
    name="$(basename "$program" .exe)"
    out="$(mktemp)"
    status=0
    (cd "$(dirname "$program")" && timeout 600 "$wine" "$program" --gtest_color=no) >"$out" 2>&1 || status=$?
    cat "$out" >>"$log"
    # GoogleTest's closing lines: "[  PASSED  ] N tests.", "[  FAILED  ] N tests, listed below:", ...
    p="$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$out" | tail -n 1)"
    f="$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$out" | tail -n 1)"
    s="$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$out" | tail -n 1)"
    p="${p:-0}" f="${f:-0}" s="${s:-0}"
    passed=$((passed + p))
    failed=$((failed + f))
    skipped=$((skipped + s))
    printf '%-18s %3d passed, %d failed, %d skipped (exit %d)\n' "$name" "$p" "$f" "$s" "$status"
    grep -E '^\[  (FAILED  |SKIPPED )\] [A-Za-z_][^ ]*$' "$out" | sort -u | sed 's/^/    /' || true
    if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then
        broken+=("$name (exit $status)")
        tail -n 20 "$out" | sed 's/^/    | /'
    fi
    rm -f "$out"
done

echo "Full output: $log"
if ((${#broken[@]})); then
    echo "Test programs that ended abnormally: ${broken[*]}"
fi
echo "win32: $passed passed, $failed failed, $skipped skipped"
if ((failed > 0 || ${#broken[@]} > 0 || passed == 0)); then
    exit 1
fi
