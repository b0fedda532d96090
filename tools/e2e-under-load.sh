#!/usr/bin/env bash
# Runs the browser suite against an existing build on two cores, as a test run
# does (tools/e2e.sh, its lanes side by side), while a CPU-bound load keeps
# every core of the machine busy: one `yes > /dev/null` per core, started here
# and ended here by their process ids. Prints each run's time; exits with the
# first failing run's status.
#
#   tools/e2e-under-load.sh [-p N] [runs] [suite files...]
#
#   runs   whole-suite runs in a row (default 1), stopping at the first failure
#   -p N   N such rows at the same time, row k on cores 2k and 2k+1, each with
#          its own virtual displays, session buses, temporary folder and
#          screenshot folder (build/e2e-artifacts/row-k); their output goes to
#          build/e2e-under-load/row-k.log. Needs 2N cores.
#   files  the suites to run (default: every tests/e2e/*.test.mjs)
set -euo pipefail
cd "$(dirname "$0")/.."

rows=1
if [[ ${1:-} == -p ]]; then
  rows=${2:?-p needs a number}
  shift 2
fi
runs=${1:-1}
shift $(( $# > 0 ? 1 : 0 ))
suites=("$@")
[[ ${#suites[@]} -gt 0 ]] || suites=(tests/e2e/*.test.mjs)
[[ $rows =~ ^[1-9][0-9]*$ && $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [-p N] [runs] [suite files...]" >&2; exit 2; }
cores=$(nproc)
(( 2 * rows <= cores )) || { echo "$rows rows need $(( 2 * rows )) cores; this machine has $cores" >&2; exit 2; }
[[ -x build/hourwick ]] || { echo "build/hourwick is missing: build first" >&2; exit 2; }

load=()
row_pids=()
stop_all() {
  for pid in "${row_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${load[@]}" "${row_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  load=()
  row_pids=()
}
trap stop_all EXIT
trap 'stop_all; exit 143' INT TERM

for _ in $(seq "$cores"); do
  yes > /dev/null &
  load+=("$!")
done
echo "== load: ${#load[@]} busy loops (pids ${load[*]})"

# One row: `runs` whole-suite runs in a row on cores 2k and 2k+1. Displays are
# searched upwards from a base of its own, so that rows starting together do
# not race for the same one.
row() {
  local k=$1 status=0 start
  local tmp
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/hourwick-row-$k-XXXXXX")
  for run in $(seq "$runs"); do
    echo "== row $k, run $run of $runs (cores $(( 2 * k )),$(( 2 * k + 1 )))"
    start=$(date +%s)
    TMPDIR=$tmp HOURWICK_E2E_ARTIFACTS=$PWD/build/e2e-artifacts/row-$k \
      HOURWICK_E2E_DISPLAY_BASE=$(( 100 + 100 * k + RANDOM % 50 )) \
      taskset -c "$(( 2 * k )),$(( 2 * k + 1 ))" tools/e2e.sh "${suites[@]}" || status=$?
    echo "== row $k, run $run: $(( $(date +%s) - start )) s, status $status"
    [[ $status -eq 0 ]] || break
  done
  rm -rf "$tmp"
  return "$status"
}

if (( rows == 1 )); then
  status=0
  row 0 || status=$?
  exit $status
fi

mkdir -p build/e2e-under-load
for k in $(seq 0 $(( rows - 1 ))); do
  # A process group of its own per row, so that stopping one ends its tree.
  setsid bash -c "$(declare -f row); runs=$runs; suites=(${suites[*]@Q}); row $k" \
    > "build/e2e-under-load/row-$k.log" 2>&1 &
  row_pids+=("$!")
  echo "== row $k started (pid $!), output in build/e2e-under-load/row-$k.log"
done
status=0
for k in "${!row_pids[@]}"; do
  row_status=0
  wait "${row_pids[$k]}" || row_status=$?
  grep '^== row' "build/e2e-under-load/row-$k.log" || true
  (( status != 0 )) || status=$row_status
done
row_pids=()
exit $status
