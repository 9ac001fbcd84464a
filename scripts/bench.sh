#!/usr/bin/env bash
# Builds one benchmark (Release) and runs it; the options after the target go to the benchmark program.
#   bash scripts/bench.sh find [--folders 20000 --files 10 --runs 7 | --stop-in-folder N]
#       the tree search on a synthetic tree, against `find DIR -iname '*.ald*'`
#   bash scripts/bench.sh fingerprint [--megabytes 500 --runs 15 --file PATH]
#       the content fingerprint of a 200 MB file, against `xxhsum -H3`: medians and throughput ratio
# MORVANE_JOBS sets how many compile jobs run at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
find) target=bench_find_tree_files ;;
fingerprint) target=bench_fingerprint ;;
*)
    sed -n '2,7p' "$0" >&2
    exit 2
    ;;
esac
shift

bash scripts/install-deps.sh

dir=build-bench
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_GUI=OFF -DMORVANE_BUILD_TESTS=OFF \
    -DMORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j "${MORVANE_JOBS:-$(nproc)}" --target "$target"
exec "$dir/bench/$target" "$@"
