#!/usr/bin/env bash
# Makes a sample Aldfaer installation with a few trees, and a settings folder that points at it.
# Prints the folder that holds both. Usage: make-sample.sh [FOLDER]
set -euo pipefail

root=${1:-$(mktemp -d "${TMPDIR:-/tmp}/morvane-sample.XXXXXX")}
ald="$root/Aldfaer"
trees="$root/Stambomen"
mkdir -p "$ald" "$trees/Archief" "$root/config/morvane"

# Aldfaer itself is not needed: the folder check only looks for these two files.
: >"$ald/Aldfaer.exe"
: >"$ald/Aldfaer.ini"

printf 'sample tree\n' >"$trees/Familie de Vries.aldf"
printf 'sample tree\n' >"$trees/Kwartierstaat.aldf"
printf 'sample tree\n' >"$trees/Archief/Oude stamboom.ALDF"
touch -d '2024-12-05 23:55:54' "$trees/Familie de Vries.aldf"
touch -d '2023-06-14 09:12:30' "$trees/Kwartierstaat.aldf"
touch -d '2019-02-28 17:45:00' "$trees/Archief/Oude stamboom.ALDF"

cat >"$ald/Aldfaer.iniprogram" <<INI
[Main]
Recent=$trees/Familie de Vries.aldf
[Path]
FileHistory0=$trees/Familie de Vries.aldf
FileHistory1=$trees/Kwartierstaat.aldf
FileHistory2=$trees/Archief/Oude stamboom.ALDF
INI

printf '[Options]\r\ncAldfaerMap=%s\r\n' "$ald" >"$root/config/morvane/morvane.ini"
echo "$root"
