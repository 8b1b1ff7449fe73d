#!/usr/bin/env bash
# Runs one Octave test script in octave-cli, in a working directory of its
# own (recreated for every run, kept afterwards for a look at the traces), so
# that the trace files of different tests never meet.
#   run_octave_test.sh OCTAVE_CLI MODULE_DIR TESTS_DIR WORK_ROOT SCRIPT_NAME
set -euo pipefail
octave_cli=$1
module_dir=$2
tests_dir=$3
work_root=$4
script_name=$5

work_dir=$work_root/$script_name
rm -rf "$work_dir"
mkdir -p "$work_dir"
cd "$work_dir"

# Tests that start a fresh octave-cli of their own read these.
export VORLIN_OCTAVE_CLI=$octave_cli
export VORLIN_MODULE_DIR=$module_dir
export VORLIN_TEST_DIR=$tests_dir

# addpath prepends: the module folder ends up first, so vorlin is the module
# under test whatever else is on the path.
exec "$octave_cli" --no-gui --norc --no-history --quiet --eval \
  "addpath('$tests_dir'); addpath('$tests_dir/functions'); addpath('$module_dir'); $script_name; disp('PASSED $script_name');"
