#!/usr/bin/env bash
# Rewrites tests/golden/runs/ from the current build: the trace and the five
# outputs of every golden run. Only for a deliberate change of what runs
# write; read `git diff tests/golden/runs` before committing the new files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VORLIN_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target regenerate_golden_runs
"$build_dir/tests/regenerate_golden_runs"
