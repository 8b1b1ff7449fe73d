% The evolution phase of the search (evolution_search) and its random
% source (seeded_stream), through a record of the real module: the same
% seed repeats the phase bit for bit whatever the host's global random
% state, every point lies inside the bounds with integers whole and fixed
% variables at their bound, the budget is a hard cap, and on a rotated,
% ill-conditioned quadratic the phase reaches the minimum. Then the whole
% schedule of vorlin_minimize with the phase in it, on the shapes of
% problem that must keep working.

addpath(fullfile(getenv("VORLIN_TEST_DIR"), "..", "..", "octave", "private"));
global TALLY

% --- the random source ---
s = seeded_stream(696969);
[u, after_batch] = seeded_stream(s, "uniform", 9);
one = s;
v = zeros(1, 9);
for k = 1:9
  [v(k), one] = seeded_stream(one, "uniform", 1);
end
expect_equal(v, u, "a batch of draws is the same draws one at a time");
expect_equal(one.state, after_batch.state, "a batch advances the source as far as single draws do");
[z, ~] = seeded_stream(seeded_stream(3), "normal", 200000);
expect_true(abs(mean(z)) < 0.01 && abs(std(z) - 1) < 0.01, "normal draws: mean %g, std %g", mean(z), std(z));
expect_true(abs(mean(z(1:2:end) .* z(2:2:end))) < 0.01, "neighbouring normal draws are uncorrelated");
[u, ~] = seeded_stream(seeded_stream(-3), "uniform", 200000);
expect_true(all(u > 0 & u < 1) && abs(mean(u) - 0.5) < 0.005 && abs(var(u) - 1 / 12) < 0.002, ...
            "uniform draws: mean %g, var %g", mean(u), var(u));
[a, ~] = seeded_stream(seeded_stream(1), "uniform", 5);
[b, ~] = seeded_stream(seeded_stream(2), "uniform", 5);
[c, ~] = seeded_stream(seeded_stream(-1), "uniform", 5);
expect_true(~any(a == b) && ~any(a == c), "seeds 1, 2 and -1 give different draws");
expect_error_id(@() seeded_stream(NaN), "vorlin:badSeed", "finite number");
expect_error_id(@() seeded_stream(s, "cauchy", 3), "vorlin:badStream", "'cauchy'");
expect_error_id(@() seeded_stream(s, "normal", 2.5), "vorlin:badStream", "whole count");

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
  problem = struct("lb", lb, "ub", ub, "types", types);
  result = evolution_search(problem, id, struct("budget", budget, "firstRestart", 0, "x0", x0, "seed", seed, "bestF", NaN));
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
  "rotated",        rotated, -2 * ones(n, 1), 2 * ones(n, 1), -ones(n, 1), 3000, [], @(x, f) f < 1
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
