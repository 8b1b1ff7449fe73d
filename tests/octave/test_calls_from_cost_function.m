% A cost function may call the module while a minimisation runs: a stop
% request, "set" and "reset" act at once; a nested "minimize" runs a whole
% minimisation of its own, after which the enclosing run goes on with its
% own state.

global CALLING_BACK DECIDING NESTING FAULTY
x0 = [0.9; -0.6];
lower = [-1; -1];
upper = [1; 1];
types = [-1; -1];

% "immediate exit" from inside the 40th evaluation ends the run with status 5
% in the same iteration.
CALLING_BACK = struct("calls", 0, "at", 40, "action", @() vorlin("immediate exit"));
[cost, x, ~, ~, status] = vorlin("minimize", "calling_back_cost", x0, lower, upper, types);
expect_equal(status(1), 5, "the exit status after a stop request from the cost function");
expect_equal(CALLING_BACK.calls, 40, "evaluations of a run stopped at the 40th");
expect_equal(cost, bowl_cost(x), "the best cost of a stopped run is the cost at its best point");
% The next run is not stopped.
[~, ~, ~, ~, status] = vorlin("minimize", "bowl_cost", x0, lower, upper, types);
expect_true(status(1) != 5, "the run after a stopped one was stopped too");

% Options that the check at the start of a run would refuse, set in the
% middle of a run, never break it: the run ends with an exit status (sound
% values of the record are the engine's business), and the module stays
% usable.
%   option, value set at the 40th evaluation
midrun = {
  "sequential_parameters",  1e6
  "sequential_parameters",  2
  "sequential_parameters",  -7
  "reanneal_cost",          -1
  "number_cost_samples",    0
  "limit_invalid",          -3
  "acceptance_frequency_modulus", 1
  "delta_x",                0
};
for k = 1:rows(midrun)
  [name, value] = midrun{k, :};
  vorlin("reset");
  CALLING_BACK = struct("calls", 0, "at", 40, "action", @() vorlin("set", name, value));
  [cost, x, ~, ~, status] = vorlin("minimize", "calling_back_cost", x0, lower, upper, types);
  expect_true(any(status(1) == [0 1 2 3 4 5 7 8 9]), "%s = %g set during a run gave status %d", name, value, status(1));
  expect_true(all(x >= lower & x <= upper), "%s = %g set during a run gave a point outside the bounds", name, value);
end
vorlin("reset");

% "set" from inside a run takes effect at once: a generated-state limit
% below what the run has already generated ends it at the next loop test,
% so no candidate is tested after the call; the setting stays after the run.
vorlin("set", "test_in_cost_func", 1);
reset_deciding("metropolis", @(pending, flag) act_at_pending_test(pending, flag, 30, @() vorlin("set", "limit_generated", 5)));
[~, ~, ~, ~, status] = vorlin("minimize", "deciding_cost", x0, lower, upper, types);
expect_equal(status(1), 0, "the exit status after a limit set from the cost function");
expect_equal(DECIDING.pending, 30, "candidates tested when the 30th sets the limit");
expect_equal(evalc("vorlin('set', 'limit_generated')"), "  limit_generated = 5\n", "the limit after the run");

% "reset" from inside a run: the defaults apply at once (here a larger
% generated-state limit), while the run keeps the way its cost function is
% called (deciding_cost fails if it is called with the other form).
vorlin("reset");
vorlin("set", "test_in_cost_func", 1);
vorlin("set", "limit_generated", 40);
reset_deciding("metropolis", @(pending, flag) act_at_pending_test(pending, flag, 10, @() vorlin("reset")));
[~, ~, ~, ~, status] = vorlin("minimize", "deciding_cost", x0, lower, upper, types);
expect_true(any(status(1) == [0 1 2 3]), "a run reset from its cost function ended with status %d", status(1));
expect_true(DECIDING.pending > 41, "the run stopped at the limit of 40 that reset had replaced (%d tests)", DECIDING.pending);
expect_equal(evalc("vorlin('set', 'test_in_cost_func')"), "  test_in_cost_func = 0\n", "the bridge setting after reset");

% A nested "minimize" at the 25th candidate of a run. Its costs lie near
% -1e6, far below the enclosing run's, and every enclosing candidate is
% rejected, so the enclosing run's last accepted cost stays the cost at x0
% and each of its critical values must lie at or above it: a critical value
% worked out from the nested run's state would be near -1e6.
set_up_nesting_run();
NESTING = struct("at", 25, "inner_cost", "deep_cost", "catch_errors", false, ...
                 "x0", [0; 0; 0], "lower", [-1; -1; -1], "upper", [1; 1; 1], "types", [-1; -1; -1]);
NESTING.inner = [];
[cost, x, ~, ~, status] = vorlin("minimize", "nesting_cost", x0, lower, upper, types);
expect_equal(status(1), 0, "the exit status of the enclosing run");
expect_equal(DECIDING.pending, 61, "candidates of the enclosing run tested");
expect_true(all(DECIDING.critical >= bowl_cost(x0)), ...
            "a critical value of the enclosing run (%.17g) lies below its last accepted cost", min(DECIDING.critical));
expect_equal([cost; x], [bowl_cost(x0); x0], "the best state of the enclosing run");
inner = NESTING.inner;
expect_true(! isempty(inner), "the nested run did not happen");
expect_true(any(inner.status(1) == [0 1 2 3]), "the nested run ended with status %d", inner.status(1));
expect_equal(inner.cost, deep_cost(inner.parameters), "the nested best cost is the cost at its best point");
% The nested run shares the options: it too stops after 61 candidates.
expect_true(inner.cost < deep_cost(NESTING.x0), "the nested run's best cost %.17g is no better than its start", inner.cost);

% The nested run wrote into the same trace file as the enclosing one,
% inside the enclosing run's part: two configuration reports, two sets of
% final lines, and the enclosing run's final cost line last.
trace = file_text("qox.log");
finals = strfind(trace, "final_cost = best_generated_state->cost = ");
reports = strfind(trace, "*number_parameters = ");
parts = trace_parts(trace);
last_part = parts{end};
expect_equal(numel(strfind(last_part, "*number_parameters = ")), 2, "parameter tables in the last run's part");
expect_equal(numel(strfind(last_part, "final_cost = best_generated_state->cost = ")), 2, "final cost lines in the last run's part");
outer_table = strfind(last_part, "*number_parameters = 2\n");
inner_table = strfind(last_part, "*number_parameters = 3\n");
last_final = strfind(last_part, sprintf("final_cost = best_generated_state->cost = %-12.7g\n", cost));
expect_true(numel(outer_table) == 1 && numel(inner_table) == 1 && outer_table < inner_table, ...
            "the nested run's part lies after the enclosing run's start");
expect_true(! isempty(last_final) && last_final(end) > inner_table, "the enclosing run's final cost comes last");

% After a nested run every later run of the loaded module counts as nested:
% it appends and begins with the "recursive_qox_open" line.
vorlin("reset");
[~, ~, ~, ~, status] = vorlin("minimize", "bowl_cost", x0, lower, upper, types);
expect_true(any(status(1) == [0 1 2 3]), "the run after a nested one ended with status %d", status(1));
after = file_text("qox.log");
expect_true(strncmp(after, trace, numel(trace)), "the run after the nested one did not append");
count_line = "\n\n\t\t recursive_qox_open = 2\n";
expect_true(strncmp(after(numel(trace) + 1:end), count_line, numel(count_line)), ...
            "the part of the run after the nested one begins with the recursive count line");


% A nested run that fails, its error caught by the enclosing cost function:
% the enclosing run goes on with its own state as before.
set_up_nesting_run();
FAULTY = struct("calls", 0, "fail_at", 20);
NESTING.inner_cost = "faulty_cost";
NESTING.catch_errors = true;
NESTING.inner = [];
NESTING.inner_error = "";
descriptors_before = open_descriptors();
[cost, x, ~, ~, status] = vorlin("minimize", "nesting_cost", x0, lower, upper, types);
expect_equal(NESTING.inner_error, "faulty_cost: planned failure at call 20", "the error of the nested run");
expect_equal(status(1), 0, "the exit status of a run whose nested run failed");
expect_equal(DECIDING.pending, 61, "candidates tested by a run whose nested run failed");
expect_true(all(DECIDING.critical >= bowl_cost(x0)), ...
            "a critical value after a failed nested run (%.17g) lies below the last accepted cost", min(DECIDING.critical));
expect_equal([cost; x], [bowl_cost(x0); x0], "the best state of a run whose nested run failed");
expect_equal(open_descriptors(), descriptors_before, "open files after a run whose nested run failed");

% The same failure, not caught: it ends both runs with the cost function's
% error, and the module stays usable.
reset_deciding("never");
FAULTY = struct("calls", 0, "fail_at", 20);
NESTING.catch_errors = false;
try
  vorlin("minimize", "nesting_cost", x0, lower, upper, types);
  error("the enclosing run of a failing nested run did not fail");
catch err
  expect_equal(err.message, "faulty_cost: planned failure at call 20", "the error that ended both runs");
end
expect_equal(open_descriptors(), descriptors_before, "open files after both runs failed");
vorlin("reset");
[cost, x, ~, ~, status] = vorlin("minimize", "bowl_cost", x0, lower, upper, types);
expect_true(any(status(1) == [0 1 2 3]), "the run after both runs failed ended with status %d", status(1));
expect_equal(cost, bowl_cost(x), "the best cost after both runs failed is the cost at the best point");

% "clear vorlin" from inside a cost function: the host unloads the module
% only once the call has returned, so the run goes on exactly as without it,
% and the next call finds a freshly loaded module with the defaults.
outcomes = cell(2, 5);
actions = {@() 0, @() evalin("base", "clear vorlin")};
for k = 1:2
  vorlin("reset");
  vorlin("set", "limit_acceptances", 300);
  vorlin("set", "rand_seed", 777);
  CALLING_BACK = struct("calls", 0, "at", 10, "action", actions{k});
  [outcomes{k, :}] = vorlin("minimize", "calling_back_cost", x0, lower, upper, types);
end
expect_equal(outcomes(2, :), outcomes(1, :), "a run that cleared the module from its cost function");
expect_equal(evalc("vorlin('set', 'limit_acceptances')"), "  limit_acceptances = 1000\n", ...
             "the options of the module loaded again after the run");
