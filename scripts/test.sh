#!/usr/bin/env bash
# Configures, builds and runs every test. Usage: scripts/test.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/step.sh
build="${1:-build}"
step configure cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELVAR_LEAN_DEBUG_INFO=ON \
    -DQUELVAR_DEV_TOOLS_ENABLED=OFF
step build cmake --build "$build"
# Two tests a processor: most of a case's time is spent waiting on the programs it starts (on two
# processors a run of every case kept them busy little more than half the time), and every case
# waits on conditions, not on the clock.
QT_QPA_PLATFORM=offscreen step test ctest --test-dir "$build" --output-on-failure -j "$((2 * $(nproc)))"
