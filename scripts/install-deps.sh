#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, but only those still missing.
set -euo pipefail

packages=(cmake ninja-build g++ ccache pkg-config qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql postgresql-15 libqt6opengl6-dev libgl-dev qt6-charts-dev
    qt6-translations-l10n libsqlite3-dev libsodium-dev libfreexl-dev libzip-dev zlib1g-dev
    fonts-noto-cjk fonts-wqy-zenhei fonts-arphic-uming fonts-arphic-ukai xvfb xauth poppler-utils libxcb1-dev
    libgtest-dev libgmock-dev libbenchmark-dev libpq-dev xdg-utils unicode-data bzip2)
# Making and checking the Debian package (scripts/package.sh, scripts/check-package.sh).
packages+=(dpkg-dev lintian desktop-file-utils appstream)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
