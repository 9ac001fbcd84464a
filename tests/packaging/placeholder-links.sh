#!/usr/bin/env bash
# A configuration that keeps the placeholder home page or contact address warns, naming both cache
# variables; one that sets both real links does not.
#   placeholder-links.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1 source=$2

work="$(mktemp -d "${TMPDIR:-/tmp}/morvane-links.XXXXXX")"
trap 'rm -rf "$work"' EXIT

configure() {
    "$cmake" -S "$source" -B "$work/$1" -G Ninja -DMORVANE_BUILD_TESTS=OFF -DMORVANE_BUILD_BENCH=OFF "${@:2}" 2>&1
}
# CMake wraps a warning's lines wherever it likes.
warns() { tr -s ' \n' '  ' <<<"$1" | grep -q "CMake Warning.*MORVANE_HOMEPAGE_URL.*MORVANE_CONTACT_ADDRESS"; }

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

out=$(configure defaults)
warns "$out" || fail "no warning with both links at their placeholders:"$'\n'"$out"
out=$(configure one-real -DMORVANE_HOMEPAGE_URL=https://morvane.nl/)
warns "$out" || fail "no warning with the contact address left at its placeholder:"$'\n'"$out"
out=$(configure both-real -DMORVANE_HOMEPAGE_URL=https://morvane.nl/ -DMORVANE_CONTACT_ADDRESS=info@morvane.nl)
! warns "$out" || fail "a warning although both links are set:"$'\n'"$out"
((failures == 0)) || exit 1
echo "PASS: the placeholder links are reported, real ones are not"
