#!/usr/bin/env bash
# The invoice PDF benchmark (see bench/invoice_pdf_bench.mjs): 500 lines with a
# 200 KB logo, rendered in Node and exported in the built program, on a virtual
# display with a session bus of its own.
#   bench/invoice_pdf_bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" node bench/invoice_pdf_bench.mjs "$@"
