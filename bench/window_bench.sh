#!/usr/bin/env bash
# The window layer's benchmark (start time, memory, bridge call time) of the
# built program, on a virtual display with a session bus of its own.
#   bench/window_bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" node bench/window_bench.mjs "$@"
