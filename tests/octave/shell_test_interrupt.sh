#!/usr/bin/env bash
# An interrupt (SIGINT, as from Ctrl-C) that arrives while a cost function
# runs: Octave abandons the minimize call at its next check for interrupts,
# which lies inside a later cost evaluation, and goes on reading commands.
# The run after it must be ordinary: no file left open, and its results and
# its part of the trace file those of the same run in a fresh process.
#   shell_test_interrupt.sh OCTAVE_CLI MODULE_DIR TESTS_DIR WORK_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/interrupt_session.sh" "$@"
mkdir reference

paths="addpath('$tests_dir'); addpath('$tests_dir/functions'); addpath('$module_dir');"
ordinary_run="[c, x, t, k, s] = vorlin('minimize', 'bowl_cost', [0.9; -0.6; 2], [-1; -1; -3], [1; 1; 3], [-1; -1; 1]);"
options=(--no-gui --norc --no-history --quiet)

# The reference: the ordinary run as the first run of a fresh process.
(cd reference && "$octave_cli" "${options[@]}" --eval "$paths vorlin('set', 'rand_seed', 2718); $ordinary_run
  hex = cellstr(num2hex([c; x; t; k(:); s])); fid = fopen('results.txt', 'w'); fprintf(fid, '%s\n', hex{:}); fclose(fid);")

# The session, fed through a pipe: one command per line, as a user would
# type them.
cat > session.m <<SESSION
$paths
global INTERRUPTING; INTERRUPTING = struct('calls', 0, 'at', 300);
descriptors_before = open_descriptors();
vorlin('minimize', 'interrupting_cost', [0.9; -0.6; 2], [-1; -1; -3], [1; 1; 3], [-1; -1; 1]); disp('NOT INTERRUPTED');
printf('INTERRUPTED AFTER %d CALLS\n', INTERRUPTING.calls);
vorlin('set', 'rand_seed', 2718);
$ordinary_run
expect_equal(cellstr(num2hex([c; x; t; k(:); s])), strsplit(strtrim(file_text('reference/results.txt')), "\n")(:), 'the results of the run after the interrupt');
expect_equal(open_descriptors(), descriptors_before, 'open files after the interrupted run');
parts = trace_parts(file_text('qox.log')); expect_equal(numel(parts), 2, 'runs in the trace file');
expect_equal(parts{end}, file_text('reference/qox.log'), 'the trace of the run after the interrupt');
disp('INTERRUPT SESSION PASSED');
SESSION

run_interrupt_session "$octave_cli" "${options[@]}"
