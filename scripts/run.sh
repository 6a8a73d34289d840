#!/usr/bin/env bash
# Installs what is missing, builds a release build, assembles the program folder and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQANDREL_TESTS=OFF -DQANDREL_BENCH=OFF
cmake --build "$build"

program="$PWD/$build/program"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Qandrel needs a display. Without one, start it under a virtual screen:" >&2
    echo "  xvfb-run -a -s \"-screen 0 1280x800x24\" $program/qandrel" >&2
    exit 2
fi
exec "$program/qandrel"
