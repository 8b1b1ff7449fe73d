% The pass along the axes (axis_sweep) through a record of the real module:
% on a separable cost one pass lands every variable in its global basin;
% every point lies inside the bounds with integers whole; a stop of the
% record ends the pass and says so.

addpath(fullfile(getenv("VORLIN_TEST_DIR"), "..", "..", "octave", "private"));
global SWEPT

function cost = tallied(x, fun)
  % the cost, with every point kept
  global SWEPT
  SWEPT(:, end + 1) = x(:);
  cost = fun(x);
end

function [result, state] = sweep_on_record(fun, lb, ub, types, x, points, cap)
  % one pass from x on a record of its own with the cap given
  global SWEPT
  SWEPT = zeros(numel(lb), 0);
  box = struct("lb", lb, "ub", ub, "types", types, "outputs", 1, "asRow", false, "errorsAsInvalid", false);
  limits = struct("maxEvaluations", cap, "maxTime", Inf, "elapsed", 0, "objectiveLimit", -Inf, ...
                  "progress", [], "progressEvery", 0, "progressAtBest", false);
  id = vorlin("search open", @(y) tallied(y, fun), box, limits);
  cleanup = onCleanup(@() vorlin("search discard", id));
  f = vorlin("search evaluate", id, x);
  result = axis_sweep(struct("lb", lb, "ub", ub, "types", types), id, x, f, points);
  state = vorlin("search state", id);
end

% name, cost, lb, ub, types, x, points, where the pass must end (global
% basin: within half a period of the minimum of each variable)
shift = [1.3; -2.2; 0.7; 3.1; -0.4];
rastrigin = @(x) sum((x - shift) .^ 2 - 10 * cos(2 * pi * (x - shift))) + 50;
steps = @(x) sum(abs(round(x) - [3; -7; 12; 0; 5]));
cases = {
  "separable Rastrigin",  rastrigin, -5 * ones(5, 1), 5 * ones(5, 1), -ones(5, 1), zeros(5, 1), 100, ...
      @(x) all(abs(x - shift) < 0.5)
  "integers, every whole number tried", steps, -10 * ones(5, 1), 15 * ones(5, 1), ones(5, 1), zeros(5, 1), 40, ...
      @(x) isequal(x, [3; -7; 12; 0; 5])
  "integers, fewer values than numbers", steps, -10 * ones(5, 1), 15 * ones(5, 1), ones(5, 1), zeros(5, 1), 8, ...
      @(x) all(x == round(x)) && steps(x) < steps(zeros(5, 1))
  "a fixed variable stays", rastrigin, [-5; -5; 0.25; -5; -5], [5; 5; 0.25; 5; 5], -ones(5, 1), ...
      [0; 0; 0.25; 0; 0], 50, @(x) x(3) == 0.25
};
for k = 1:rows(cases)
  [name, fun, lb, ub, types, x, points, lands] = cases{k, :};
  [result, state] = sweep_on_record(fun, lb, ub, types, x, points, Inf);
  expect_true(lands(result.x), "%s: the pass ended at %s", name, mat2str(result.x', 4));
  expect_true(result.f == fun(result.x) && result.f == state.fval, "%s: f is the cost of x and the record's best", name);
  expect_true(all(all(SWEPT >= lb & SWEPT <= ub)), "%s: a point outside the bounds", name);
  expect_true(all(all(SWEPT(types > 0, :) == round(SWEPT(types > 0, :)))), "%s: an integer not whole", name);
  expect_equal(result.used + 1, state.evaluations, sprintf("%s: the evaluations counted", name));
  expect_true(! result.stop, "%s: no stop", name);
end

% A cap inside the pass: the record stops it, the pass says so, and the cap
% holds.
[result, state] = sweep_on_record(rastrigin, -5 * ones(5, 1), 5 * ones(5, 1), -ones(5, 1), zeros(5, 1), 100, 150);
expect_true(result.stop && state.evaluations == 150 && columns(SWEPT) == 150 && strcmp(state.stop, "MaxFunctionEvaluations"), ...
            "a cap of 150: stop %d, %d evaluations, %d points", result.stop, state.evaluations, columns(SWEPT));
