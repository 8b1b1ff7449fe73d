#!/usr/bin/env bash
# Installs what is missing, builds the module, and runs the example
# minimisation (three real parameters and one integer parameter) in
# octave-cli. The example's trace file is written to build/example/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build_dir=${VORLIN_BUILD_DIR:-$root/build}
example_dir=$build_dir/example
mkdir -p "$example_dir"
cd "$example_dir"
octave-cli --no-gui --norc --no-history --quiet --eval \
  "addpath('$root/octave/examples'); addpath('$build_dir/octave'); mixed_integer_example"
