#!/usr/bin/env bash
# Start, memory, exit and idle of Morvane against a bare Qt window with a menu bar (bench/BareWindow.cpp),
# both measured from outside by bench/StartProbe.cpp on an Xvfb of their own (no window manager), in
# interleaved pairs (the order swapped every pair), on the sample folder. Prints each pair, then medians
# and ratios. Figures, not a test: run it on a quiet machine.
#   bash scripts/bench-start.sh [--pairs 15] [--idle SECONDS] [--program PATH/TO/morvane]
#   --idle SECONDS  also sits each program idle that long, right after its start and again once the
#                   start is that long behind, and counts its wakeups per minute
#   --program PATH  measures that Morvane instead of this checkout's Release build (say, an older one)
# MORVANE_JOBS sets how many compile jobs run at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."

pairs=15
idle=0
program=
while (($#)); do
    case "$1" in
    --pairs) pairs=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --program) program=$(realpath "$2"); shift 2 ;;
    *) sed -n '2,9p' "$0" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh
dir=build-bench-gui
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_TESTS=OFF -DMORVANE_BUILD_BENCH=ON >/dev/null
targets=(bench_start_probe bench_bare_window)
[ -n "$program" ] || targets+=(morvane)
cmake --build "$dir" -j "${MORVANE_JOBS:-$(nproc)}" --target "${targets[@]}" >/dev/null
probe=$dir/bench/bench_start_probe
bare=$dir/bench/bench_bare_window
morvane=${program:-$dir/gui/app/morvane}

# shellcheck source=x-session.sh
source scripts/x-session.sh
work=$(mktemp -d)
trap 'kill "${XVFB_PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
start_x_server 1280x1024x24
sample=$(bash scripts/make-sample.sh "$work/sample")
# Folders of its own: a Morvane running elsewhere is never met, and nothing of the user's is read.
mkdir -m 700 "$work/tmp" "$work/runtime"
export XDG_CONFIG_HOME="$sample/config" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache"
# The settings file is named after the program file.
name=$(basename "$morvane")
[ "$name" = morvane ] || cp "$sample/config/morvane/morvane.ini" "$sample/config/morvane/${name%%.*}.ini"
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR

measure() { "$probe" "$@" | tr ' ' '\n'; }
value() { sed -n "s/^$1=//p"; }
# The first start of each writes what later starts find (settings, the register of trees), and warms the cache.
"$probe" --settle 300 -- "$morvane" >/dev/null
"$probe" --settle 300 -- "$bare" >/dev/null

: >"$work/m" && : >"$work/b"
echo "pair  morvane: map ms  rss KiB  exit ms | bare: map ms  rss KiB  exit ms"
for ((i = 1; i <= pairs; i++)); do
    if ((i % 2)); then
        m=$(measure -- "$morvane"); b=$(measure -- "$bare")
    else
        b=$(measure -- "$bare"); m=$(measure -- "$morvane")
    fi
    for kind in m b; do
        v=${!kind}
        printf '%s %s %s\n' "$(value map_ms <<<"$v")" "$(value rss_kib <<<"$v")" "$(value exit_ms <<<"$v")" >>"$work/$kind"
    done
    printf '%4d  %s | %s\n' "$i" "$(tail -n 1 "$work/m")" "$(tail -n 1 "$work/b")"
done

median() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "medians of $pairs pairs:"
for field in 1:map_ms 2:rss_kib 3:exit_ms; do
    n=${field%%:*}
    mm=$(median "$work/m" "$n")
    bm=$(median "$work/b" "$n")
    printf '  %-8s morvane %10s  bare %10s  ratio %.3f\n' "${field#*:}" "$mm" "$bm" "$(awk -v a="$mm" -v b="$bm" 'BEGIN { print a / b }')"
done

if ((idle > 0)); then
    # Twice: from just after the start, and once the start is a minute behind, so that a timer that
    # fires once some while after the first paint (as Qt's pixmap cache sweep would) shows apart from
    # one that keeps firing.
    for settle in 2 $((idle + 2)); do
        echo "idle for $idle s, window shown, nobody touching it, from $settle s after the window appeared:"
        for which in morvane bare; do
            printf '  %-8s %s\n' "$which" "$("$probe" --settle $((settle * 1000)) --idle "$idle" -- "${!which}" | grep -o 'wakeups=.*')"
        done
    done
fi
