#!/usr/bin/env bash
# Installs the Debian packages Morvane needs to build, test and run; does nothing when all are there.
# With arguments, installs those packages instead.
set -euo pipefail

default_packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libgtest-dev libxxhash-dev xxhash
    libx11-dev xvfb xauth xdotool x11-utils imagemagick openbox fonts-dejavu-core
    fonts-liberation2 fonts-inconsolata fonts-wine
    wine64
    tzdata findutils qt6-translations-l10n desktop-file-utils
)
if (($#)); then packages=("$@"); else packages=("${default_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
