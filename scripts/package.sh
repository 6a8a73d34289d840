#!/usr/bin/env bash
# Installs what is missing, builds the release build (the same folder as run.sh) and makes the Debian package
# qandrel_<version>_amd64.deb in the project folder. Install it with: apt install ./qandrel_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build-release
# Paths relative to the project folder, so a fresh clone (CI) reuses what another clone compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQANDREL_TESTS=OFF -DQANDREL_BENCH=OFF
cmake --build "$build"
rm -f "$build"/package/qandrel_*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build/package"
for deb in "$build"/package/qandrel_*_amd64.deb; do
    cp "$deb" .
    echo "Built $(basename "$deb"); install it with: apt install ./$(basename "$deb")"
done
