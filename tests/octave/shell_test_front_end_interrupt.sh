#!/usr/bin/env bash
# An interrupt (SIGINT, as from Ctrl-C) that arrives while vorlin_minimize
# runs fun: the call is abandoned, also where fun's errors are caught
# (FunctionErrors 'invalid'), and afterwards the module's options are those
# of before, no file is left open, and another run gives its result.
#   shell_test_front_end_interrupt.sh OCTAVE_CLI MODULE_DIR TESTS_DIR WORK_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/interrupt_session.sh" "$@"

cat > session.m <<SESSION
addpath('$tests_dir'); addpath('$tests_dir/functions'); addpath('$module_dir');
vorlin('set', 'delta_x', 0.00123); vorlin('set', 'rand_seed', 4242); vorlin('set', 'limit_acceptances', 77);
before = option_listing(); descriptors_before = open_descriptors();
global INTERRUPTING; INTERRUPTING = struct('calls', 0, 'at', 300);
vorlin_minimize(@interrupting_cost, [0.9 -0.6], [-1 -1], [1 1], struct('Display', 'off', 'Engine', struct('delta_x', 0.5), 'TraceFile', 'front.log')); disp('NOT INTERRUPTED');
printf('INTERRUPTED AFTER %d CALLS\n', INTERRUPTING.calls);
expect_equal(option_listing(), before, 'the options after the interrupted run');
expect_equal(open_descriptors(), descriptors_before, 'open files after the interrupted run');
INTERRUPTING = struct('calls', 0, 'at', 300);
vorlin_minimize(@interrupting_cost, [0.9 -0.6], [-1 -1], [1 1], struct('Display', 'off', 'FunctionErrors', 'invalid')); disp('NOT INTERRUPTED');
printf('INTERRUPTED AFTER %d CALLS WITH FunctionErrors invalid\n', INTERRUPTING.calls);
expect_equal(option_listing(), before, 'the options after the interrupted run with FunctionErrors invalid');
[x, fval, exitflag] = vorlin_minimize(@(x) sum(x .^ 2), [0.9 -0.6], [-1 -1], [1 1], struct('Display', 'off')); expect_true(exitflag == 0 && fval < 1e-6, 'the run after the interrupt');
disp('INTERRUPT SESSION PASSED');
SESSION

run_interrupt_session "$octave_cli" --no-gui --norc --no-history --quiet
