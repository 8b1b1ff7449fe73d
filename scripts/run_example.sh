#!/usr/bin/env bash
# Installs what is missing, builds only what the example needs (the Octave
# module and the front end), quietly, and runs the example minimisation
# (three real variables and one integer variable) in octave-cli. The build
# log and the example's trace file are written to build/example/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build_dir=${VORLIN_BUILD_DIR:-$root/build}
example_dir=$build_dir/example
mkdir -p "$example_dir"
log=$example_dir/build.log
echo "Building the module (log: $log) ..."
if ! { cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build_dir" --target vorlin_octave_module -j "$(nproc)"; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "The build failed; the whole log is in $log" >&2
  exit 1
fi
cd "$example_dir"
octave-cli --no-gui --norc --no-history --quiet --eval \
  "addpath('$root/octave/examples'); addpath('$build_dir/octave'); mixed_integer_example"
