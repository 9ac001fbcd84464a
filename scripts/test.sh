#!/usr/bin/env bash
# Installs what is missing, builds Morvane twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; then builds the whole program and
# every test program for Windows and runs them under Wine (scripts/windows.sh, which takes its Qt for
# MinGW from MORVANE_QT_WINDOWS); last, fuzzes the settings class and the date rules for a bounded time
# (scripts/fuzz.sh). Exits non-zero on any failure.
# MORVANE_JOBS sets how many compile and test jobs run at once (default: one per processor);
# MORVANE_FUZZ_SECONDS how long each fuzz target runs (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs="${MORVANE_JOBS:-$(nproc)}"
run_config() {
    local dir=$1 flags=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
        -DMORVANE_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

# Line tables are all a failure's backtrace needs; full debug information costs the test programs a
# third more compile time. -O1, which the sanitizers' authors advise, compiles in half the time of -O2.
echo "== plain build =="
run_config build "-O2 -g1 -DNDEBUG"
echo "== sanitizer build =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_config build-asan "-O1 -g1 -DNDEBUG" -DMORVANE_SANITIZE=ON -DMORVANE_BUILD_BENCH=OFF
echo "== Windows build, every test program under Wine =="
MORVANE_JOBS="$jobs" bash scripts/windows.sh
echo "== fuzzing =="
MORVANE_JOBS="$jobs" bash scripts/fuzz.sh "${MORVANE_FUZZ_SECONDS:-60}"
