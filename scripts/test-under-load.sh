#!/usr/bin/env bash
# Runs `make test` (both builds) several times in a row while every core is kept busy, to show
# that no test depends on how fast the machine is. Stops at the first failing run.
#
# Usage: scripts/test-under-load.sh [--runs N] [--cores LIST] [--jobs N]
#   --runs N      runs in a row (default 3)
#   --cores LIST  pin the tests to these CPUs, as taskset takes them ("0,1"); the load still
#                 covers every core
#   --jobs N      build and test jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3
cores=""
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--cores LIST] [--jobs N]" >&2; exit 64 ;;
  esac
done

wrapper=""
if [ -n "$cores" ]; then
  command -v taskset >/dev/null || { echo "taskset (util-linux) is needed for --cores" >&2; exit 1; }
  wrapper="taskset -c $cores"
fi

# One busy loop per core, each its own process; all of them are ended however this script ends.
loaders=()
stop_load() {
  for pid in "${loaders[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loaders[@]}"; do wait "$pid" 2>/dev/null || true; done
  loaders=()
}
trap stop_load EXIT
trap 'exit 130' INT TERM

# The builds first, so that each run below is the tests alone.
make build-plain JOBS="$jobs"
make build-asan JOBS="$jobs"

ncpu=$(nproc)
for ((i = 0; i < ncpu; i++)); do
  bash -c 'while :; do :; done' &
  loaders+=($!)
done
echo "load: $ncpu busy loops; tests${cores:+ pinned to CPUs $cores}; $runs runs" >&2

for ((run = 1; run <= runs; run++)); do
  echo "=== run $run of $runs ($(uptime | sed 's/.*load average/load average/'))" >&2
  if ! make test JOBS="$jobs" TEST_WRAPPER="$wrapper"; then
    echo "=== run $run of $runs failed" >&2
    exit 1
  fi
done
echo "=== $runs loaded runs passed" >&2
