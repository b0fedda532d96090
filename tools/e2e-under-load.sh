#!/usr/bin/env bash
# Runs the whole browser suite against an existing build on two cores
# (taskset -c 0,1) while a CPU-bound load keeps every core of the machine busy:
# one `yes > /dev/null` per core, started here and ended here by their process
# ids. Prints the run's time; exits with the suite's status.
#
#   tools/e2e-under-load.sh [runs]    # runs in a row (default 1), stopping at the first failure
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-1}
[[ -x build/hourwick ]] || { echo "build/hourwick is missing: build first" >&2; exit 2; }

load=()
stop_load() {
  for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${load[@]}"; do wait "$pid" 2>/dev/null || true; done
  load=()
}
trap stop_load EXIT INT TERM

for _ in $(seq "$(nproc)"); do
  yes > /dev/null &
  load+=("$!")
done
echo "== load: ${#load[@]} busy loops (pids ${load[*]})"

status=0
for run in $(seq "$runs"); do
  echo "== browser suite under load, run $run of $runs"
  start=$(date +%s)
  taskset -c 0,1 dbus-run-session -- xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1600x1000x24" \
    node --test --test-concurrency=1 --test-timeout=300000 tests/e2e/*.test.mjs || status=$?
  echo "== run $run: $(( $(date +%s) - start )) s, status $status"
  [[ $status -eq 0 ]] || break
done
exit $status
