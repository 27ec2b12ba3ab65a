#!/usr/bin/env bash
# What a CI run costs: clones a revision of this repository into a scratch folder, runs .ci/run
# there as CI does, and prints CPU (user + system) and wall time of each step.
#
#   scripts/ci-cost.sh [--ref REV] [--cores LIST] [--ccache DIR] [--scratch DIR] [--keep]
#
# --ref REV      the revision to clone (default: main)
# --cores LIST   pin the whole run to these processors (taskset -c LIST), e.g. 0,1 for a
#                two-core CI machine
# --ccache DIR   compiler cache to use; its statistics are zeroed first and printed after.
#                Without it the run starts from a new, empty cache (a cold run).
# --scratch DIR  where to clone (default: a new folder under /tmp); left in place with --keep
#
# The figures come from bash's own accounting of each step's processes and /usr/bin/time for
# the whole run; a failing run prints its figures too and exits with the run's status.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

ref=main cores="" ccache_dir="" scratch="" keep=0
while [ $# -gt 0 ]; do
    case "$1" in
    --ref) ref="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --ccache) ccache_dir="$2"; shift 2 ;;
    --scratch) scratch="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "ci-cost.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
    esac
done

if [ -z "$scratch" ]; then scratch="$(mktemp -d /tmp/quelvar-ci-cost.XXXXXX)"; fi
mkdir -p "$scratch"
if [ "$keep" -eq 0 ]; then trap 'rm -rf "$scratch/quelvar" "$scratch/ccache"' EXIT; fi

# The revision is resolved here, where every local branch is known, and checked out by its commit.
commit="$(git -C "$repo" rev-parse --verify "$ref^{commit}")"
git clone -q --no-hardlinks "$repo" "$scratch/quelvar"
git -C "$scratch/quelvar" checkout -q --detach "$commit"
if [ -z "$ccache_dir" ]; then ccache_dir="$scratch/ccache"; rm -rf "$ccache_dir"; fi
mkdir -p "$ccache_dir"
if command -v ccache >/dev/null; then CCACHE_DIR="$ccache_dir" ccache -z >/dev/null; fi

times="$scratch/steps.txt" whole="$scratch/whole.txt" log="$scratch/ci.log"
: >"$times"
pin=()
if [ -n "$cores" ]; then pin=(taskset -c "$cores"); fi
echo "ci-cost: $(git -C "$scratch/quelvar" rev-parse --short HEAD) in $scratch/quelvar," \
    "cores ${cores:-all} ($("${pin[@]}" nproc) usable), cache $ccache_dir; log in $log"

status=0
CI=true CCACHE_DIR="$ccache_dir" QUELVAR_STEP_TIMES="$times" \
    /usr/bin/time -f 'total %e %U %S %M' -o "$whole" \
    "${pin[@]}" bash "$scratch/quelvar/.ci/run" >"$log" 2>&1 || status=$?

# Only the figure lines: /usr/bin/time adds a line of its own when the run failed.
awk 'BEGIN { printf "%-10s %9s %9s %9s %9s\n", "step", "wall s", "user s", "sys s", "CPU min" }
     $2 !~ /^[0-9.]+$/ { next }
     $1 == "total" { $5 = sprintf("(peak %d MB)", $5 / 1024) }
     { printf "%-10s %9.0f %9.0f %9.0f %9.1f %s\n", $1, $2, $3, $4, ($3 + $4) / 60, $5 }' \
    "$times" "$whole"
if command -v ccache >/dev/null; then
    CCACHE_DIR="$ccache_dir" ccache -s 2>/dev/null | grep -Ei '^ *(hits|misses|cacheable|direct|preprocessed)' || true
fi
if [ "$status" -ne 0 ]; then
    echo "ci-cost: the run failed (exit $status); the end of its log:"
    tail -n 40 "$log"
fi
exit "$status"
