#!/usr/bin/env bash
# Installs what is missing, builds Morvane and starts it.
#   scripts/run.sh                 on a sample Aldfaer folder with its own settings folder
#   scripts/run.sh --real-settings on your own settings (as an installed Morvane would run)
# MORVANE_JOBS sets how many compile jobs run at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."

real=0
for arg in "$@"; do
    case "$arg" in
    --real-settings) real=1 ;;
    -h | --help)
        sed -n '2,5p' "$0"
        exit 0
        ;;
    *)
        echo "unknown option: $arg" >&2
        exit 2
        ;;
    esac
done

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${MORVANE_JOBS:-$(nproc)}" --target morvane

if ((real)); then
    exec build/gui/app/morvane
fi

sample=$(bash scripts/make-sample.sh)
echo "Sample Aldfaer folder: $sample/Aldfaer"
echo "Sample settings:       $sample/config/morvane/morvane.ini"
XDG_CONFIG_HOME="$sample/config" exec build/gui/app/morvane
