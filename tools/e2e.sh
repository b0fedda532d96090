#!/usr/bin/env bash
# Runs the browser suites of the real program against an existing build, in
# lanes side by side: each lane has a virtual display, a session bus, a
# temporary folder and a runtime folder of its own, and takes the next suite
# that no lane has taken yet until none is left (the longest first: by their
# times in the last run, kept in build/e2e-times, else by their size). A
# suite's output is printed once it has ended, with its time; a suite that
# failed, or that no lane ran, is named at the end and fails the run. A test,
# and a suite as a whole, that runs for 15 minutes has hung and fails.
#
# A virtual display offers only Mesa's software GL, inside which the engine's
# web process now and then crashes on a busy machine (its painting and
# compositing threads race there), failing whatever test was running; and on a
# machine far busier than its cores, WebKitWebDriver now and then loses its
# session with a program still starting, or a program cannot open the virtual
# display. A suite that failed while the harness wrote down such a fault runs
# once more, and that second run decides; both runs are printed, and the run
# names such suites at the end. A suite that fails on its own, or meets such a
# fault twice, fails.
#
#   tools/e2e.sh [suite files...]      (default: every tests/e2e/*.test.mjs)
#
#   HOURWICK_E2E_LANES          lanes side by side (default 2; 1 runs the suites
#                               one after another)
#   HOURWICK_E2E_DISPLAY_BASE   the first display number searched upwards from
#                               (default: a random one, so that runs started at
#                               the same moment on one machine do not race for
#                               the same display); lane k starts 10 k higher
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ ${1:-} == --lane ]]; then
  # One lane, inside its own display and session bus: takes suites off the
  # list by creating their claim folder (which only one lane can create).
  work=$2
  while read -r suite; do
    name=$(basename "$suite")
    mkdir "$work/claims/$name" 2>/dev/null || continue
    start=$(date +%s)
    status=0
    run_suite() {
      HOURWICK_E2E_CRASH_LOG=$work/crashes/$name \
        node --test --test-concurrency=1 --test-timeout=900000 "$suite" > "$work/logs/$name" 2>&1 || status=$?
    }
    run_suite
    if (( status != 0 )) && [[ -s $work/crashes/$name ]]; then
      {
        echo "== $name: the engine failed in this run ($(head -n 1 "$work/crashes/$name")): the suite runs again"
        cat "$work/logs/$name"
        echo "== $name: its second run"
      } > "$work/logs/$name.first"
      mv "$work/crashes/$name" "$work/again/$name"
      status=0
      run_suite
      cat "$work/logs/$name" >> "$work/logs/$name.first"
      mv "$work/logs/$name.first" "$work/logs/$name"
    fi
    seconds=$(( $(date +%s) - start ))
    echo "$status $seconds" > "$work/results/$name"
    {
      flock 9
      cat "$work/logs/$name"
      if (( status == 0 )); then
        echo "== $name: passed in $seconds s"
      else
        echo "== $name: FAILED (status $status) after $seconds s"
      fi
    } 9> "$work/print.lock"
  done < "$work/order"
  exit 0
fi

lanes=${HOURWICK_E2E_LANES:-2}
[[ $lanes =~ ^[1-9][0-9]*$ ]] || { echo "HOURWICK_E2E_LANES must be a positive number" >&2; exit 2; }
[[ -x build/hourwick ]] || { echo "build/hourwick is missing: build first" >&2; exit 2; }
suites=("$@")
[[ ${#suites[@]} -gt 0 ]] || suites=(tests/e2e/*.test.mjs)

work=$(mktemp -d "${TMPDIR:-/tmp}/hourwick-e2e-run-XXXXXX")
lane_pids=()
stop_lanes() {
  for pid in "${lane_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
  for pid in "${lane_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  lane_pids=()
  rm -rf "$work"
}
trap stop_lanes EXIT
trap 'exit 130' INT TERM
mkdir "$work/claims" "$work/logs" "$work/results" "$work/crashes" "$work/again"

# The longest suites first, so that no long one is left to run alone at the
# end; a suite without a time of its own yet (a new one) before them.
times=build/e2e-times
for suite in "${suites[@]}"; do
  name=$(basename "$suite")
  seconds=$(awk -v n="$name" '$1 == n { print $2 }' "$times" 2>/dev/null || true)
  echo "${seconds:-999999} $(stat -c %s "$suite") $suite"
done | sort -k1,1nr -k2,2nr | cut -d' ' -f3- > "$work/order"

base=${HOURWICK_E2E_DISPLAY_BASE:-$(( 100 + RANDOM % 700 ))}
run_start=$(date +%s)
echo "== browser suites: ${#suites[@]} in $lanes lanes"
for k in $(seq 0 $(( lanes - 1 ))); do
  mkdir "$work/tmp-$k"
  # A runtime folder of its own per lane: the session's accessibility bus puts
  # its socket there (else in one place for every session of the user, where
  # the lanes, and other runs on the machine, would take it from each other).
  mkdir -m 700 "$work/run-$k"
  # A process group of its own per lane, so that stopping the run ends its tree.
  TMPDIR=$work/tmp-$k XDG_RUNTIME_DIR=$work/run-$k setsid dbus-run-session -- \
    xvfb-run -a -n $(( base + 10 * k )) -s "-screen 0 1600x1000x24" "$PWD/tools/e2e.sh" --lane "$work" &
  lane_pids+=("$!")
done
for pid in "${lane_pids[@]}"; do wait "$pid" || true; done
lane_pids=()

failed=()
for suite in "${suites[@]}"; do
  name=$(basename "$suite")
  if [[ ! -f $work/results/$name ]]; then
    failed+=("$name (not run)")
  elif [[ $(cut -d' ' -f1 "$work/results/$name") != 0 ]]; then
    failed+=("$name")
  fi
done
# Kept for the order of the next run, through files of this run's own: runs
# side by side on one build (tools/e2e-under-load.sh -p) update it at once.
for result in "$work"/results/*; do
  [[ -e $result ]] && echo "$(basename "$result") $(cut -d' ' -f2 "$result")"
done > "$work/times.new"
all=$(mktemp "$times.XXXXXX")
if [[ -f $times ]]; then awk 'NR == FNR { seen[$1] = 1; print; next } !($1 in seen)' "$work/times.new" "$times" > "$all"; else cp "$work/times.new" "$all"; fi
mv "$all" "$times"

again=()
for crash in "$work"/again/*; do [[ -e $crash ]] && again+=("$(basename "$crash")"); done
if (( ${#again[@]} )); then
  echo "== run again after the engine failed (its web process crashed, or a program start failed outside the program): ${again[*]}"
fi
if (( ${#failed[@]} )); then
  echo "== browser suites failed after $(( $(date +%s) - run_start )) s: ${failed[*]}"
  exit 1
fi
echo "== browser suites: all ${#suites[@]} passed in $(( $(date +%s) - run_start )) s"
