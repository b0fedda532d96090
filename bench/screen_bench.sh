#!/usr/bin/env bash
# A screen's benchmark in the built program, on a virtual display with a session
# bus of its own: the time from opening the route to the first paint of its
# content, over generated databases of several sizes (see bench/screen_bench.mjs
# for the screens it knows and what each one measures).
#   bench/screen_bench.sh ROUTE [runs]      e.g. bench/screen_bench.sh /entries 7
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -lt 1 ]]; then
  echo "usage: bench/screen_bench.sh ROUTE [runs]" >&2
  exit 2
fi
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" node bench/screen_bench.mjs "$@"
