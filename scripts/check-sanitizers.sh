#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of their own and runs every test under them, leak checking included.
# Usage: scripts/check-sanitizers.sh [--install] [build-dir]     (build-dir defaults to build-sanitizers)
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL in the environment limit the build jobs and
# the tests run at once (both default to every core) on a shared machine.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"

install=0
if [ "${1:-}" = "--install" ]; then
    install=1
    shift
fi
build="${1:-build-sanitizers}"

if [ "$install" -eq 1 ]; then
    # GCC (build-essential) brings both runtimes, libasan and libubsan, with the compiler itself.
    . scripts/lib/packages.sh
    install_missing_packages check-sanitizers.sh
fi

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build"

# The tests start the program and its doubles as child processes: they inherit these.
# intercept_tls_get_addr=0: GCC's runtime (up to 13) takes a dynamic TLS block of a loaded library
# (Qt's plugins) that happens to start at one offset in a page for an old glibc layout and reads
# words before it as an address and a length; the leak check's tracer then crashes at exit
# ("Tracer caught signal 11") in tests that passed, now here, now there.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$repo/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 600
