#!/usr/bin/env bash
# Runs every test against an existing build: the native tests through CTest
# under three time zones, clang-tidy over the native sources, the page's lint
# and tests, then the browser suites of the real program (tools/e2e.sh). A suite
# that fails, or that cannot run (no web/node_modules, no build/hourwick), fails
# the run; the end names them.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=()
for tz in UTC America/Los_Angeles Asia/Kolkata; do
  echo "== native tests (TZ=$tz)"
  TZ="$tz" ctest --test-dir build --output-on-failure -j"$(nproc)" || failed+=("native tests (TZ=$tz)")
done

echo "== clang-tidy"
tools/clang-tidy.sh build || failed+=("clang-tidy")

if [[ -d web/node_modules ]]; then
  echo "== page lint"
  (cd web && npm run --silent lint) || failed+=("page lint")
  echo "== page tests"
  (cd web && npx vitest run) || failed+=("page tests")
else
  echo "== page lint and page tests: not run, web/node_modules is missing (cd web && npm ci)" >&2
  failed+=("page lint (not run)" "page tests (not run)")
fi

# The real program driven through WebKitWebDriver, each suite on a virtual
# display with a session bus of its own.
if [[ -x build/hourwick ]]; then
  echo "== end-to-end tests"
  tools/e2e.sh || failed+=("end-to-end tests")
else
  echo "== end-to-end tests: not run, build/hourwick is missing (cmake --build build)" >&2
  failed+=("end-to-end tests (not run)")
fi

if (( ${#failed[@]} )); then
  printf '== failed: %s\n' "${failed[@]}"
  exit 1
fi
echo "== every suite passed"
