#!/usr/bin/env bash
# Builds the search benchmark (Release) and runs it; arguments go to the benchmark program,
# e.g. --folders 20000 --files 10 --runs 7. MORVANE_JOBS sets how many compile jobs run at once
# (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

dir=build-bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_GUI=OFF -DMORVANE_BUILD_TESTS=OFF \
    -DMORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j "${MORVANE_JOBS:-$(nproc)}" --target bench_find_tree_files
exec "$dir/bench/bench_find_tree_files" "$@"
