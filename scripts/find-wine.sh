# shellcheck shell=bash
# Sourced. find_wine sets wine and wineserver: Wine's 64-bit loader and its server, on PATH or where
# Debian's wine64 package puts them (its PATH wrappers come with another package). Returns 1 when
# either is missing.
find_wine() {
    wine=$(command -v wine64 || true)
    if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
    wineserver=$(command -v wineserver || true)
    if [ -z "$wineserver" ] && [ -x /usr/lib/wine/wineserver ]; then wineserver=/usr/lib/wine/wineserver; fi
    [ -n "$wine" ] && [ -n "$wineserver" ]
}
