% The two ways a cost function is called: with the module's own acceptance
% test (test_in_cost_func 0) and with the decision left to the cost function
% (test_in_cost_func 1), and what use_rejected_cost changes in each.

global COUNTING_COST_CALLS COUNTING_COST_NARGIN DECIDING
x0 = [0.9; -0.6];
lower = [-1; -1];
upper = [1; 1];
types = [-1; -1];
cost_at_x0 = bowl_cost(x0);

% The module's own test: the cost function sees the point, then the extra
% operands, and nothing else.
COUNTING_COST_CALLS = 0;
COUNTING_COST_NARGIN = [];
[~, ~, ~, ~, status] = vorlin("minimize", "counting_cost", x0, lower, upper, types);
expect_true(any(status(1) == [0 1 2 3]), "a run with the module's test ended with status %d", status(1));
expect_true(COUNTING_COST_CALLS > 1000, "only %d evaluations for 1000 acceptances", COUNTING_COST_CALLS);
expect_equal(unique(COUNTING_COST_NARGIN), 1, "the number of inputs of every evaluation");

% In the module's own test a rejected state's reported cost (its own or the
% critical value) is never below the last accepted cost, so it never makes
% a new best state: both settings of use_rejected_cost give the same run.
outputs = cell(2, 5);
for setting = [0 1]
  vorlin("set", "use_rejected_cost", setting);
  vorlin("set", "rand_seed", 31337);
  [outputs{setting + 1, :}] = vorlin("minimize", "bowl_cost", x0, lower, upper, types);
end
expect_equal(outputs(2, :), outputs(1, :), "the runs with use_rejected_cost 0 and 1 in the module's test");
vorlin("reset");

% The cost function's own decision. The run stops once the accepted count
% goes above limit_acceptances: when every candidate is accepted that is the
% 51st candidate for a limit of 50; when none is, the generated count ends
% it at the 201st candidate for limit_generated 200.
vorlin("set", "test_in_cost_func", 1);
vorlin("set", "user_initial_parameters", 1);
%  policy,   limit_acceptances, limit_generated, pending tests expected
limits = {
  "always",  50,  0,    51
  "never",   0,   200,  201
};
for k = 1:rows(limits)
  [policy, acceptances, generated, expected] = limits{k, :};
  vorlin("set", "limit_acceptances", acceptances);
  vorlin("set", "limit_generated", generated);
  reset_deciding(policy);
  [~, ~, ~, ~, status] = vorlin("minimize", "deciding_cost", x0, lower, upper, types);
  expect_equal(status(1), 0, sprintf("the exit status with policy %s", policy));
  expect_equal(DECIDING.pending, expected, sprintf("pending tests with policy %s", policy));
  expect_equal(unique(DECIDING.flags), [0 1], sprintf("acceptance flags sent with policy %s", policy));
  expect_true(all(isfinite(DECIDING.critical)), "a critical value is not finite");
end

% An evaluation without a pending test is handed the critical value of the
% run's last test (0 before the first one): no new value is drawn for it.
last_critical = 0;
for k = 1:numel(DECIDING.flags)
  if DECIDING.flags(k) == 0
    last_critical = DECIDING.all_critical(k);
  else
    expect_equal(DECIDING.all_critical(k), last_critical, sprintf("the critical value of untested evaluation %d", k));
  end
end

% With every candidate rejected, the last accepted state stays the initial
% point, so every critical value lies at or above its cost.
expect_true(all(DECIDING.critical >= cost_at_x0), ...
            "a critical value %.17g lies below the cost %.17g of the last accepted state", ...
            min(DECIDING.critical), cost_at_x0);

% use_rejected_cost with the cost function's decision: with 0 a rejected
% state reports the critical value (never below the last accepted cost), so
% no rejected state becomes the best; with 1 it reports its own cost, and
% the best is the lowest cost evaluated.
vorlin("set", "limit_acceptances", 0);
vorlin("set", "limit_generated", 200);
vorlin("set", "use_rejected_cost", 0);
reset_deciding("never");
[cost, x, ~, ~, status] = vorlin("minimize", "deciding_cost", x0, lower, upper, types);
expect_equal(status(1), 0, "the exit status with every candidate rejected");
expect_equal([cost; x], [cost_at_x0; x0], "the best state with rejected costs replaced");

vorlin("set", "use_rejected_cost", 1);
reset_deciding("never");
[cost, x, ~, ~, status] = vorlin("minimize", "deciding_cost", x0, lower, upper, types);
expect_equal(status(1), 0, "the exit status with rejected costs kept");
expect_equal(cost, min(DECIDING.pending_cost), "the best cost with rejected costs kept");
expect_true(cost < cost_at_x0, "no candidate below the initial cost among 201");
expect_equal(cost, bowl_cost(x), "the best cost is the cost at the best point");

% The Metropolis decision in the cost function minimises as well as the
% module's own test does.
vorlin("reset");
vorlin("set", "test_in_cost_func", 1);
reset_deciding("metropolis");
[cost, x, ~, ~, status] = vorlin("minimize", "deciding_cost", x0, lower, upper, types);
expect_true(any(status(1) == [0 1 2 3]), "a run deciding by the critical value ended with status %d", status(1));
expect_true(cost < 0.01, "the best cost %g when deciding by the critical value", cost);
expect_equal(cost, bowl_cost(x), "the best cost is the cost at the best point");

% Both ways make one draw per pending test, in the same order; only the
% moment of the draw differs (after the call in the module's own test,
% before it when the cost function decides). A cost function that decides
% by the critical value therefore repeats the module's own run bit for bit,
% trace included.
runs = cell(2, 5);
for mode = [0 1]
  vorlin("reset");
  vorlin("set", "test_in_cost_func", mode);
  vorlin("set", "rand_seed", 99);
  reset_deciding("metropolis");
  [runs{mode + 1, :}] = vorlin("minimize", {"bowl_cost", "deciding_cost"}{mode + 1}, [0.9; -0.6; 2], [-1; -1; -3], [1; 1; 3], [-1; -1; 1]);
end
expect_equal(runs(2, :), runs(1, :), "the run deciding by the critical value against the module's own test");
parts = trace_parts(file_text("qox.log"));
expect_equal(parts{end}, parts{end - 1}, "the traces of the two runs");

% Only a decision of 1 accepts. Any other decision than 0 and 1 (after
% truncation) rejects the candidate as 0 does, but the candidate keeps its
% own cost, as 0 does with use_rejected_cost non-zero; so these runs are
% the same, and differ from the run in which 0 reports the critical value.
vorlin("reset");
vorlin("set", "test_in_cost_func", 1);
vorlin("set", "user_initial_parameters", 1);
vorlin("set", "limit_generated", 300);
%  decision, use_rejected_cost
rejecting = {
  0,    1
  2,    0
  -1,   0
  NaN,  0
  1e10, 0
};
outputs = cell(rows(rejecting), 5);
for k = 1:rows(rejecting)
  vorlin("set", "use_rejected_cost", rejecting{k, 2});
  vorlin("set", "rand_seed", 4242);
  [outputs{k, :}] = vorlin("minimize", "verdict_cost", x0, lower, upper, types, rejecting{k, 1});
end
for k = 2:rows(rejecting)
  expect_equal(outputs(k, :), outputs(1, :), sprintf("a run whose every decision is %g", rejecting{k, 1}));
end
expect_true(outputs{1, 1} < cost_at_x0, "rejected candidates that keep their own cost made no new best state");
vorlin("set", "use_rejected_cost", 0);
vorlin("set", "rand_seed", 4242);
[cost, x] = vorlin("minimize", "verdict_cost", x0, lower, upper, types, 0);
expect_equal([cost; x], [cost_at_x0; x0], "the best state when every candidate is rejected with the critical value");
vorlin("set", "rand_seed", 4242);
[cost, x] = vorlin("minimize", "verdict_cost", x0, lower, upper, types, 1);
expect_true(! isequal([cost; x], [outputs{1, 1}; outputs{1, 2}]), "a run that accepts every candidate is the same as one that rejects them");
vorlin("reset");
