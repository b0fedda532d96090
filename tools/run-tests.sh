#!/usr/bin/env bash
# Runs every test against an existing build: the native tests through CTest,
# then the page tests when the page is part of the build.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
for tz in UTC America/Los_Angeles Asia/Kolkata; do
  echo "== native tests (TZ=$tz)"
  TZ="$tz" ctest --test-dir build --output-on-failure -j"$(nproc)" || status=1
done

if [[ -f web/package.json ]]; then
  echo "== page tests"
  (cd web && npx --no-install vitest run) || status=1
fi

exit $status
