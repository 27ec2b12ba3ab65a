#!/usr/bin/env bash
# Usage: scripts/test.sh [build-dir]
#        scripts/test.sh --help | -h
#
# Installs the Debian packages of .ci/packages that are missing, as scripts/run.sh does (each is
# checked with dpkg -s, and apt-get installs the missing ones, through sudo unless this runs as
# root), then configures, builds and runs every test (CTest) in build-dir (default: build).
#
# --help, -h   prints this and stops: nothing is installed, built or run.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/step.sh
. scripts/lib/packages.sh
. scripts/lib/usage.sh
case "${1:-}" in
--help | -h)
    print_usage scripts/test.sh
    exit 0
    ;;
esac
build="${1:-build}"
step install install_missing_packages test.sh
step configure cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELVAR_LEAN_DEBUG_INFO=ON \
    -DQUELVAR_DEV_TOOLS_ENABLED=OFF
step build cmake --build "$build"
# Two tests a processor: most of a case's time is spent waiting on the programs it starts (on two
# processors a run of every case kept them busy little more than half the time), and every case
# waits on conditions, not on the clock.
QT_QPA_PLATFORM=offscreen step test ctest --test-dir "$build" --output-on-failure -j "$((2 * $(nproc)))"
