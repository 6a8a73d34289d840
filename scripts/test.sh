#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer + UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=build-test
# Paths relative to the project in the compiler cache, so another clone of it reuses what was compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQANDREL_SANITIZE=ON -DQANDREL_WERROR=ON -DQANDREL_BENCH=OFF
cmake --build "$build"
# The suites run a second time on a server ledger: a throwaway server of this run, removed also when a test fails.
server_folder=$(mktemp -d /tmp/qandrel-test-server.XXXXXX)
trap 'scripts/test-server.sh stop "$server_folder"' EXIT
scripts/test-server.sh start "$server_folder"
export QANDREL_TEST_SERVER="$server_folder:55432:qandrel"
export QT_QPA_PLATFORM=offscreen
# Leaks are reported; tests/lsan.supp names the few that belong to the platform (ctest passes it on).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
# The Debian package, built from the release build and checked, installed files and first start included.
scripts/check-package.sh
