% The evolution phase of the search (vorlin('search evolve', ...)) through a
% record of the real module: the same seed repeats the phase bit for bit
% whatever the host's global random state, every point lies inside the
% bounds with integers whole and fixed variables at their bound, the budget
% and the record's limits are hard caps, a bad plan is refused, and on a
% rotated, ill-conditioned quadratic the phase reaches the minimum. Then
% the whole schedule of vorlin_minimize with the phase in it, on the shapes
% of problem that must keep working.

global TALLY

% --- the phase on a record ---
function [cost, valid] = judged(x, fun)
  % the tallied cost with a flag (a NaN marks the point invalid)
  global TALLY
  TALLY.calls += 1;
  TALLY.points(:, end + 1) = x(:);
  cost = fun(x);
  valid = ~isnan(cost);
end

function [result, state] = run_phase(fun, lb, ub, types, budget, x0, seed, cap)
  % the phase on a record of its own, with the record's cap (Inf: none)
  global TALLY
  TALLY = struct("calls", 0, "points", zeros(numel(lb), 0));
  box = struct("lb", lb, "ub", ub, "types", types, "outputs", 2, "asRow", false, "errorsAsInvalid", false);
  limits = struct("maxEvaluations", cap, "maxTime", Inf, "elapsed", 0, "objectiveLimit", -Inf, ...
                  "progress", [], "progressEvery", 0, "progressAtBest", false);
  id = vorlin("search open", @(x) judged(x, fun), box, limits);
  cleanup = onCleanup(@() vorlin("search discard", id));
  result = vorlin("search evolve", id, struct("budget", budget, "firstRestart", 0, "x0", x0, "seed", seed, "bestF", NaN));
  state = vorlin("search state", id);
end

% a rotated quadratic with axes scaled over six decades: the annealing
% moves along the coordinates crawl along its valley
n = 8;
[Q, ~] = qr(reshape(sin(1:n * n), n, n));
d = 10 .^ (6 * (0:n - 1)' / (n - 1));
centre = linspace(-0.7, 0.9, n)';
rotated = @(x) sum(d .* (Q * (x(:) - centre)) .^ 2);
[result, state] = run_phase(rotated, -2 * ones(n, 1), 2 * ones(n, 1), -ones(n, 1), 8000, zeros(n, 1), 5, Inf);
expect_true(state.fval < 1e-10, "the rotated quadratic: best cost %g after %d evaluations", state.fval, state.evaluations);
expect_true(norm(state.x - centre) < 1e-4, "the rotated quadratic: its minimum, %s", mat2str(state.x', 4));

% name, cost, lb, ub, types (<0 real, >0 integer), budget, x0, what the
% record's best must satisfy
integer_bowl = @(x) sum((x - [17; -23; 4]) .^ 2);
mixed = @(x) (x(1) - 3) ^ 2 + (x(2) - 0.25 * x(1)) ^ 2 + 10 * (x(3) + x(4) - 1.5) ^ 2 + (x(3) - x(4)) ^ 2;
% a narrow valid region: only the disc of radius 0.2 around (0.6, -0.6)
narrow = @(x) ifelse_answer(norm(x - [0.6; -0.6]) < 0.2, sum(x .^ 2), NaN);
cases = {
  "rotated",        rotated, -2 * ones(n, 1), 2 * ones(n, 1), -ones(n, 1), 4000, [], @(x, f) f < 1
  "integers",       integer_bowl, -50 * ones(3, 1), 50 * ones(3, 1), ones(3, 1), 3000, [0; 0; 0], ...
                    @(x, f) isequal(x, [17; -23; 4])
  "mixed",          mixed, [-10; -10; -4; -4], [10; 10; 4; 4], [1; -1; 1; -1], 3000, [], ...
                    @(x, f) x(1) == 3 && x(3) == 1 && abs(f - mixed([3; 0.75; 1; 6 / 11])) < 1e-8
  "one variable",   @(x) (x - 0.3) ^ 2 + 0.1 * sin(20 * x), -1, 2, -1, 400, [], @(x, f) f < 0.1 * sin(20 * 0.3) + 0.1
  "fixed",          @(x) sum((x - [1; 2; 3; 4]) .^ 2), [0; 2; -5; 4], [5; 2; 5; 4], -ones(4, 1), 1000, [], ...
                    @(x, f) isequal(x([2, 4]), [2; 4]) && f < 1e-10
  "mostly invalid", narrow, [-1; -1], [1; 1], [-1; -1], 2000, [0; 0], ...
                    @(x, f) abs(f - (norm([0.6, -0.6]) - 0.2) ^ 2) < 1e-3
};
for k = 1:rows(cases)
  [name, fun, lb, ub, types, budget, x0, good] = cases{k, :};
  [result, state] = run_phase(fun, lb, ub, types, budget, x0, 11, Inf);
  P = TALLY.points;
  isint = types > 0;
  expect_true(good(state.x, state.fval), "%s: the phase ended at %s with cost %g", name, mat2str(state.x', 6), state.fval);
  expect_true(result.used <= budget && result.used == TALLY.calls && state.evaluations == TALLY.calls, ...
              "%s: %d evaluations reported, %d made, for a budget of %d", name, result.used, TALLY.calls, budget);
  expect_true(all(all(P >= lb & P <= ub)), "%s: every evaluated point lies inside the bounds", name);
  expect_true(all(all(P(isint, :) == round(P(isint, :)))), "%s: integer variables stay whole numbers", name);
  expect_true(all(strcmp({result.phases.start}, "evolution")) && sum([result.phases.evaluations]) == result.used, ...
              "%s: one element per run, their evaluations adding up", name);
  expect_equal(fieldnames(result.phases)', {"start", "seed", "evaluations", "best", "engineStatus", ...
                                           "polishEvaluations", "polishBest", "bestSoFar"}, ...
               [name ": the phases' fields are those of the annealing runs"]);
  expect_equal(min([result.phases.best]), state.fval, [name ": the best of the runs is the record's best"]);
end

% The same seed repeats the phase bit for bit, whatever the host's global
% random state; another seed searches differently.
mixed_args = cases(3, 2:7);
rand("seed", 1); randn("state", 2);
[first, state1] = run_phase(mixed_args{:}, 21, Inf);
points1 = TALLY.points;
rand("twister", 99); randn("seed", 7); rand(1000, 1);
[second, state2] = run_phase(mixed_args{:}, 21, Inf);
expect_true(isequal(points1, TALLY.points) && isequaln(first, second) && isequal(state1.x, state2.x), ...
            "the same seed gives the same points and results");
run_phase(mixed_args{:}, 22, Inf);
expect_true(~isequal(points1(:, 1:50), TALLY.points(:, 1:50)), "another seed draws other points");

% The budget is a hard cap, and so is the record's cap: a phase the record
% stops says why, and counts what was evaluated.
for budget = [1, 2, 5, 17, 100, 1234]
  [result, state] = run_phase(rotated, -2 * ones(n, 1), 2 * ones(n, 1), -ones(n, 1), budget, [], 3, Inf);
  expect_true(result.used <= budget && TALLY.calls == result.used && isempty(result.stop), ...
              "budget %d: %d evaluations (reported %d)", budget, TALLY.calls, result.used);
end
for cap = [3, 40, 333]
  [result, state] = run_phase(rotated, -2 * ones(n, 1), 2 * ones(n, 1), -ones(n, 1), 5000, [], 3, cap);
  expect_true(TALLY.calls == cap && result.used == cap && strcmp(result.stop, "MaxFunctionEvaluations"), ...
              "record cap %d: %d evaluations, reported %d, stop '%s'", cap, TALLY.calls, result.used, result.stop);
end

% Other stops of the record end the phase with their own name; a stop the
% last point of a generation reached is seen by the next one.
box = struct("lb", -2 * ones(n, 1), "ub", 2 * ones(n, 1), "types", -ones(n, 1), "outputs", 1, "asRow", false, ...
             "errorsAsInvalid", false);
limits = struct("maxEvaluations", Inf, "maxTime", Inf, "elapsed", 0, "objectiveLimit", 1e-3, ...
                "progress", [], "progressEvery", 0, "progressAtBest", false);
id = vorlin("search open", rotated, box, limits);
plan = struct("budget", 20000, "firstRestart", 0, "x0", [], "seed", 4, "bestF", NaN);
result = vorlin("search evolve", id, plan);
state = vorlin("search state", id);
expect_true(strcmp(result.stop, state.stop) && ~isempty(result.stop) && result.used == state.evaluations ...
            && state.fval <= 1e-3, "the objective limit ends the phase: stop '%s', %d evaluations, fval %g", ...
            result.stop, result.used, state.fval);
again = vorlin("search evolve", id, plan);
expect_true(again.used == 0 && strcmp(again.stop, state.stop) && numel(again.phases) == 1 ...
            && again.phases.evaluations == 0, "a stopped record evaluates nothing more");

% A bad plan is refused before anything is evaluated.
refused = "Error: 'search evolve': ";
bad_plans = {
  rmfield(plan, "seed"),                 "plan.seed is missing."
  setfield(plan, "budget", 2.5),         "plan.budget must be a whole number >= 0 or Inf."
  setfield(plan, "budget", -1),          "plan.budget must be a whole number >= 0 or Inf."
  setfield(plan, "seed", NaN),           "plan.seed must be a finite real double scalar."
  setfield(plan, "firstRestart", 0.5),   "plan.firstRestart must be a whole number from 0 to 40."
  setfield(plan, "x0", 3 * ones(n, 1)),  "plan.x0 must be [] or a real double column of 8 values inside the box."
  setfield(plan, "x0", zeros(n - 1, 1)), "plan.x0 must be [] or a real double column of 8 values inside the box."
  setfield(plan, "bestF", "none"),       "plan.bestF must be a real double scalar (NaN for none)."
  [plan, plan],                          "plan must be a 1x1 struct."
};
for k = 1:rows(bad_plans)
  expect_vorlin_error(@() vorlin("search evolve", id, bad_plans{k, 1}), [refused bad_plans{k, 2}]);
end
expect_vorlin_error(@() vorlin("search evolve", id), [refused "it expects the record id and plan."]);
vorlin("search discard", id);
expect_vorlin_error(@() vorlin("search evolve", id, plan), sprintf("%sthere is no search record %d.", refused, id));

% --- the whole schedule ---
quiet = vorlin_options("Display", "off", "Hessian", "off");
[x, fval, exitflag, output] = vorlin_minimize(rotated, zeros(n, 1), -2 * ones(n, 1), 2 * ones(n, 1), ...
                                              setfield(quiet, "MaxFunctionEvaluations", 20000));
starts = {output.phases.start};
expect_true(strcmp(starts{1}, "x0") && any(strcmp(starts, "evolution")), "the schedule: %s", strjoin(starts, " "));
expect_true(fval < 1e-8 && output.funcCount == 20000 && exitflag == 0, ...
            "the rotated quadratic through vorlin_minimize: %g after %d evaluations (exitflag %d)", fval, ...
            output.funcCount, exitflag);
[x2, fval2, ~, output2] = vorlin_minimize(rotated, zeros(n, 1), -2 * ones(n, 1), 2 * ones(n, 1), ...
                                          setfield(quiet, "MaxFunctionEvaluations", 20000));
expect_true(isequal(x, x2) && isequal(fval, fval2) && isequal(output.history, output2.history), ...
            "vorlin_minimize repeats the same search for the same Seed");
% a stall ends the search only when MaxStallRuns is given
[~, ~, exitflag, output] = vorlin_minimize(@(x) sum(x .^ 2), [1; 1], [-2; -2], [2; 2], ...
                                           setfield(quiet, "MaxFunctionEvaluations", 50000));
expect_true(exitflag == 0 && output.funcCount == 50000, "by default the budget is spent: %d (exitflag %d)", ...
            output.funcCount, exitflag);
[~, ~, exitflag, output] = vorlin_minimize(@(x) sum(x .^ 2), [1; 1], [-2; -2], [2; 2], ...
                                           vorlin_options(quiet, "MaxFunctionEvaluations", 50000, "MaxStallRuns", 2));
expect_true(exitflag == 1 && output.funcCount < 50000, "MaxStallRuns 2 stops early: %d (exitflag %d)", ...
            output.funcCount, exitflag);

% an error of fun inside the evolution phase reaches the caller as fun
% raised it, and counts as an invalid point with FunctionErrors 'invalid'
global FRONT_CALLS FAIL_AT
FRONT_CALLS = 0;
FAIL_AT = Inf;
budget = setfield(quiet, "MaxFunctionEvaluations", 8000);
[~, ~, ~, plain] = vorlin_minimize(@failing_at_cost, [1; 1], [-2; -2], [2; 2], budget);
first = find(strcmp({plain.phases.start}, "evolution"), 1);
FAIL_AT = sum([plain.phases(1:first - 1).evaluations, plain.phases(1:first - 1).polishEvaluations]) + 5;
FRONT_CALLS = 0;
expect_error_id(@() vorlin_minimize(@failing_at_cost, [1; 1], [-2; -2], [2; 2], budget), "my:cost", ...
                sprintf("broke at call %d", FAIL_AT));
FRONT_CALLS = 0;
[~, fval, ~, output] = vorlin_minimize(@failing_at_cost, [1; 1], [-2; -2], [2; 2], ...
                                       setfield(budget, "FunctionErrors", "invalid"));
expect_true(output.funcErrors == 1 && output.funcCount == 8000 && fval < 1e-12, ...
            "an error in the evolution phase as an invalid point: %d errors, %d evaluations, fval %g", ...
            output.funcErrors, output.funcCount, fval);

% shapes of problem: name, fun, x0, lb, ub, options, what must hold
flag_cost = @(x) deal(sum((x - 0.2) .^ 2), x(1) <= 0.5);
cases = {
  "budget 10",        @(x) sum(x .^ 2), [1; 1; 1], -ones(3, 1), 2 * ones(3, 1), struct("MaxFunctionEvaluations", 10), ...
                      @(x, f, o) o.funcCount <= 10
  "budget 100",       @(x) sum(x .^ 2), [1; 1; 1], -ones(3, 1), 2 * ones(3, 1), struct("MaxFunctionEvaluations", 100), ...
                      @(x, f, o) o.funcCount <= 100 && f < 1
  "n = 1",            @(x) (x - 0.3) ^ 2, 0, -1, 1, struct("MaxFunctionEvaluations", 3000), ...
                      @(x, f, o) abs(x - 0.3) < 1e-6 && o.funcCount == 3000
  "n = 50",           @(x) sum((x - 0.1) .^ 2), zeros(50, 1), -ones(50, 1), ones(50, 1), ...
                      struct("MaxFunctionEvaluations", 20000), @(x, f, o) f < 1e-8 && o.funcCount == 20000
  "fixed variables",  @(x) sum((x - [1; 2; 3]) .^ 2), [0; 2; 0], [-5; 2; -5], [5; 2; 0], ...
                      struct("MaxFunctionEvaluations", 5000), @(x, f, o) x(2) == 2 && x(3) == 0 && abs(x(1) - 1) < 1e-6
  "mixed integer",    @(x) (x(1) - 7) ^ 2 + (x(2) - 0.3 * x(1)) ^ 2, [0; 0], [-20; -20], [20; 20], ...
                      struct("MaxFunctionEvaluations", 5000, "IntegerVariables", 1), ...
                      @(x, f, o) x(1) == 7 && abs(x(2) - 2.1) < 1e-6
  "[cost, valid]",    flag_cost, [0; 0], [-1; -1], [1; 1], struct("MaxFunctionEvaluations", 5000), ...
                      @(x, f, o) x(1) <= 0.5 && abs(f) < 1e-10
  "mostly invalid",   @(x) ifelse_answer(norm(x - 0.7) < 0.05, sum(x .^ 2), NaN), [0; 0], [-1; -1], [1; 1], ...
                      struct("MaxFunctionEvaluations", 5000), @(x, f, o) isfinite(f) && norm(x - 0.7) < 0.05
};
for k = 1:rows(cases)
  [name, fun, x0, lb, ub, extra, good] = cases{k, :};
  opts = quiet;
  for field = fieldnames(extra)'
    opts.(field{1}) = extra.(field{1});
  end
  [x, fval, exitflag, output] = vorlin_minimize(fun, x0, lb, ub, opts);
  expect_true(good(x, fval, output), "%s: x = %s, fval %g, %d evaluations, exitflag %d", name, mat2str(x', 6), ...
              fval, output.funcCount, exitflag);
  expect_true(output.funcCount <= opts.MaxFunctionEvaluations, "%s: the cap holds", name);
end
