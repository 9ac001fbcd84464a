#!/usr/bin/env bash
# Makes a sample Aldfaer installation with a few trees, and a settings folder that points at it.
# Prints the folder that holds both. Usage: make-sample.sh [--many] [FOLDER]
#   --many  the longest state the window shows: the last-used tree has a long name, and the tree
#           list, in all-trees mode, holds 50,001 trees (50,000 of them empty files)
set -euo pipefail

many=0
if [ "${1:-}" = --many ]; then
    many=1
    shift
fi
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
recent="$trees/Familie de Vries.aldf"

if ((many)); then
    recent="$trees/Stamboom van de familie Van der Heijden-Oosterhuis en aanverwante geslachten 1650-2024.aldf"
    printf 'sample tree\n' >"$recent"
    touch -d '2024-12-05 23:55:54' "$recent"
    mkdir -p "$trees/Alle"
    # With the four trees above, 50,001 in all.
    (cd "$trees/Alle" && seq -f 'T%06g.aldf' 100001 149997 | xargs touch)
fi

cat >"$ald/Aldfaer.iniprogram" <<INI
[Main]
Recent=$recent
[Path]
FileHistory0=$trees/Familie de Vries.aldf
FileHistory1=$trees/Kwartierstaat.aldf
FileHistory2=$trees/Archief/Oude stamboom.ALDF
INI

printf '[Options]\r\ncAldfaerMap=%s\r\n' "$ald" >"$root/config/morvane/morvane.ini"
if ((many)); then
    printf 'mnSelected=0\r\nmnAllemaal=1\r\n' >>"$root/config/morvane/morvane.ini"
fi
echo "$root"
