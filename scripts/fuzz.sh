#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with Clang in build-fuzz and runs each for a bounded time on
# a copy of its seed corpus, so the repository stays as it is. Prints one line per target with its
# number of executions; exits non-zero when a target crashes, keeping the input under
# build-fuzz/crashes/. Usage: scripts/fuzz.sh [SECONDS] (default: MORVANE_FUZZ_SECONDS, else 60).
# MORVANE_JOBS sets how many compile jobs run at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-${MORVANE_FUZZ_SECONDS:-60}}"
jobs="${MORVANE_JOBS:-$(nproc)}"
targets=(fuzz_settings fuzz_dates)

# Debian's clang does not pull in the runtime that holds libFuzzer.
bash scripts/install-deps.sh clang libclang-rt-14-dev cmake ninja-build

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_WERROR=ON \
    -DMORVANE_BUILD_GUI=OFF -DMORVANE_BUILD_TESTS=OFF -DMORVANE_BUILD_BENCH=OFF -DMORVANE_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"

# Saves go to a file of the work folder; a memory-backed one keeps its fsync calls cheap.
base="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
work="$(mktemp -d "$base/morvane-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
crashes="$PWD/build-fuzz/crashes"

# The targets run side by side, so fuzzing takes SECONDS and not a multiple of it.
run_target() {
    local target=$1 name="${1#fuzz_}" dict=()
    mkdir -p "$work/$name/corpus" "$work/$name/tmp" "$work/$name/artifacts"
    cp fuzz/corpus/"$name"/* "$work/$name/corpus/"
    if [ -f "fuzz/$name.dict" ]; then dict=(-dict="fuzz/$name.dict"); fi
    TMPDIR="$work/$name/tmp" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "build-fuzz/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$work/$name/artifacts/" "${dict[@]}" \
        "$work/$name/corpus" >"$work/$name/log" 2>&1
}

pids=()
for target in "${targets[@]}"; do
    echo "== $target: $seconds s =="
    run_target "$target" &
    pids+=($!)
done

failed=0
summary=()
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    name="${target#fuzz_}"
    status=0
    wait "${pids[$i]}" || status=$?
    log="$work/$name/log"
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        mkdir -p "$crashes"
        kept=()
        for input in "$work/$name/artifacts"/*; do
            [ -e "$input" ] || continue
            cp "$input" "$crashes/$target-$(basename "$input")"
            kept+=("$crashes/$target-$(basename "$input")")
        done
        summary+=("$target: CRASHED after ${execs:-?} executions; input: ${kept[*]:-none kept}")
        failed=1
    else
        summary+=("$target: ${execs:-?} executions in $seconds s, no crash")
    fi
done

echo "== fuzzing summary =="
printf '%s\n' "${summary[@]}"
exit "$failed"
