#!/usr/bin/env bash
# Runs many copies of one test at once on one processor, as a busy machine runs them, and counts
# how many pass: a case that waits on the clock instead of on what it waits for fails here.
#
#   tests/scripts/crowded_core.sh [-n copies] [-c core] [-H hogs] [-b build-dir] 'Suite.Case'
#   tests/scripts/crowded_core.sh [-n copies] [-c core] [-H hogs] [-b build-dir] -R 'ctest-name-regex'
#
# A Suite.Case runs through the test program's filter; -R runs the CTest entries of that name
# (the cases of one file that share a process). -H adds that many busy loops on the same
# processor for as long as the copies run, a machine busier still. The log of each copy that
# fails is kept in the folder the script names at the end.
set -uo pipefail
copies=24
core=0
build=build
ctest_regex=""
hogs=0
while getopts "n:c:b:R:H:" option; do
    case "$option" in
        n) copies="$OPTARG" ;;
        H) hogs="$OPTARG" ;;
        c) core="$OPTARG" ;;
        b) build="$OPTARG" ;;
        R) ctest_regex="$OPTARG" ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
filter="${1:-}"
if [ -z "$filter" ] && [ -z "$ctest_regex" ]; then
    echo "usage: $0 [-n copies] [-c core] [-b build-dir] (Suite.Case | -R ctest-regex)" >&2
    exit 2
fi
build="$(cd "$build" && pwd)"
logs="$(mktemp -d "${TMPDIR:-/tmp}/crowded_core.XXXXXX")"
export QT_QPA_PLATFORM=offscreen

hog_pids=()
stop_hogs() {
    for pid in "${hog_pids[@]}"; do kill "$pid" 2>/dev/null; done
    hog_pids=()
}
trap stop_hogs EXIT
for _ in $(seq 1 "$hogs"); do
    taskset -c "$core" sh -c 'while :; do :; done' &
    hog_pids+=("$!")
done

started=$(date +%s)
pids=()
for i in $(seq 1 "$copies"); do
    if [ -n "$ctest_regex" ]; then
        taskset -c "$core" ctest --test-dir "$build" -R "$ctest_regex" --output-on-failure >"$logs/$i.log" 2>&1 &
    else
        taskset -c "$core" "$build/tests/quelvar_tests" --gtest_filter="$filter" >"$logs/$i.log" 2>&1 &
    fi
    pids+=("$!")
done
passed=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        passed=$((passed + 1))
        rm -f "$logs/$((i + 1)).log"
    fi
done
stop_hogs
echo "${filter:-$ctest_regex}: $passed of $copies passed on core $core (with $hogs busy loops) in $(($(date +%s) - started)) s"
if [ "$passed" -ne "$copies" ]; then
    echo "logs of the failed copies: $logs"
    exit 1
fi
rmdir "$logs"
