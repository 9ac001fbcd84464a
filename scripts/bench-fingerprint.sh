#!/usr/bin/env bash
# Builds the fingerprint benchmark (Release) and runs it: a 200 MB file read by Morvane's
# fingerprint and by `xxhsum -H3` in turn, medians and throughput ratio printed. Arguments go to the
# benchmark program, e.g. --megabytes 500 --runs 15. MORVANE_JOBS sets how many compile jobs run at
# once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

dir=build-bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_GUI=OFF -DMORVANE_BUILD_TESTS=OFF \
    -DMORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j "${MORVANE_JOBS:-$(nproc)}" --target bench_fingerprint
exec "$dir/bench/bench_fingerprint" "$@"
