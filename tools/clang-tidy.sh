#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the project's own C++
# sources (and the headers they include; the tests' own files are left out,
# to keep the run short on two cores), using the build's
# compile_commands.json, one process per core. Any finding fails.
#   tools/clang-tidy.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
root="$(pwd)"
folders='text|sqlite|model|core|clients|tracking|billing|capture|reports|exchange|platform|tools|tests|bench'
files="$(python3 - "$build/compile_commands.json" "$root" "$folders" <<'PY'
import json, re, sys
entries, root, folders = json.load(open(sys.argv[1])), sys.argv[2], sys.argv[3]
own = re.compile(rf"^{re.escape(root)}/({folders})/[^/]*\.cpp$")
print("\n".join(sorted({e["file"] for e in entries if own.match(e["file"]) and not e["file"].endswith("_test.cpp")
                        and "/tests/" not in e["file"]})))
PY
)"
# The per-file counts of warnings in system headers are left out; findings are not.
set +e +o pipefail
# shellcheck disable=SC2086
run-clang-tidy-19 -p "$build" -j "$(nproc)" -quiet -header-filter="^$root/($folders)/" $files 2>&1 |
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Running clang-tidy|^$'
exit "${PIPESTATUS[0]}"
