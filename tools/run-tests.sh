#!/usr/bin/env bash
# Runs every test against an existing build: the native tests through CTest,
# clang-tidy over the native sources, then the page's lint and tests when the
# page is part of the build, then the end-to-end tests of the real program.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
for tz in UTC America/Los_Angeles Asia/Kolkata; do
  echo "== native tests (TZ=$tz)"
  TZ="$tz" ctest --test-dir build --output-on-failure -j"$(nproc)" || status=1
done

echo "== clang-tidy"
tools/clang-tidy.sh build || status=1

if [[ -d web/node_modules ]]; then
  echo "== page lint"
  (cd web && npm run --silent lint) || status=1
  echo "== page tests"
  (cd web && npx vitest run) || status=1
fi

# The real program driven through WebKitWebDriver, on a virtual display with a
# session bus of its own.
if [[ -x build/hourwick ]]; then
  echo "== end-to-end tests"
  # The display number starts at a random place, so that test runs started at the
  # same moment on one machine do not both take the first free one; no test may
  # hang the run.
  dbus-run-session -- xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1600x1000x24" \
    node --test --test-concurrency=1 --test-timeout=300000 tests/e2e/*.test.mjs || status=1
fi

exit $status
