#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang in build-fuzz and runs each for a while (default 60 s)
# from a scratch copy of its seed corpus. Fails when any target finds a crash; the inputs that
# crashed are kept in build-fuzz/crashes/<target>/.
# Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$(pwd)"
seconds="${1:-60}"
build="$repo/build-fuzz"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELVAR_BUILD_FUZZERS=ON
cmake --build "$build" --target quelvar_fuzzers

targets=$(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$repo/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
failed=()
for target in $targets; do
    scratch="$build/fuzz-corpus/$target"
    crashes="$build/crashes/$target"
    rm -rf "$scratch"
    mkdir -p "$scratch" "$crashes"
    if [ -d "tests/fuzz/corpus/$target" ]; then
        cp -R "tests/fuzz/corpus/$target/." "$scratch/"
    fi
    echo "== $target (${seconds}s)"
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/" -print_final_stats=1 "$scratch" >"$build/$target.log" 2>&1; then
        failed+=("$target")
    fi
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$target.log" || true
    grep -E '^==[0-9]+==ERROR|runtime error|^SUMMARY' "$build/$target.log" | head -5 || true
done

if [ "${#failed[@]}" -gt 0 ]; then
    echo "crashes found by: ${failed[*]} (inputs in $build/crashes/)" >&2
    exit 1
fi
echo "no crashes"
