% The pass along the axes that 'search restarts' makes after run 0: the
% same points in the same order as the reference pass (axis_sweep) on a
% table of cases (reals, integers with every whole number tried or a few of
% many, a fixed variable, a start on a value of the pass, a stop of the
% call inside it), the same cost where it ends and the same record; on a
% separable cost one pass lands every variable in its global basin.

1;  % a script: the functions below are its own

global SWEPT

function text = either(yes, a, b)
  % a when yes, else b
  text = b;
  if yes
    text = a;
  end
end

function f = walled_cost(x)
  % a bowl whose points with x(1) > 0.5 are invalid (a NaN cost)
  f = sum(x .^ 2);
  if x(1) > 0.5
    f = NaN;
  end
end

function cost = tallied(x, fun)
  % the cost, with every point kept
  global SWEPT
  SWEPT(:, end + 1) = x(:);
  cost = fun(x);
end

function id = record_from(fun, lb, ub, types, x, cap)
  % a record of its own with the cap given, x evaluated first
  global SWEPT
  SWEPT = zeros(numel(lb), 0);
  box = struct("lb", lb, "ub", ub, "types", types, "outputs", 1, "asRow", false, "errorsAsInvalid", false);
  limits = struct("maxEvaluations", cap, "maxTime", Inf, "elapsed", 0, "objectiveLimit", -Inf, ...
                  "progress", [], "progressEvery", 0, "progressAtBest", false);
  id = vorlin("search open", @(y) tallied(y, fun), box, limits);
  vorlin("search evaluate", id, x);
end

function [made, state, points] = module_pass(fun, lb, ub, types, x, count, cap, budget)
  % the pass of 'search restarts' from x after a run 0 (state k = 1), on a
  % budget that the pass spends to its last point (no run follows it)
  global SWEPT
  id = record_from(fun, lb, ub, types, x, cap);
  cleanup = onCleanup(@() vorlin("search discard", id));
  f = fun(x);
  moving = sum(ub > lb);
  plan = struct("n", moving, "x0", x, "seed", 4242, "seedStep", 7919, "firstShare", 0.15, ...
                "restartShare", 0.2, "minRun", 20 * (moving + 1), "plan", 1000, ...
                "budget", budget, "wholeBox", [1, 1e-6], "aroundBest", [1e-3, 1e-9], ...
                "aroundBestWarm", [1e-3, 1e-9], "fromRandom", [1e-4, 1e-9], "costRatio", 1, ...
                "randomOnly", false, "engine", struct(), "traceFile", "", "polish", false, ...
                "functionTolerance", 1e-6, "stallLimit", Inf, "sweepPoints", count, "evolution", false, "polishInside", false, "polishCap", 0, ...
                "state", struct("k", 1, "used", 1, "bestX", x, "bestF", f, "stalled", 0, "invalidRuns", 0, ...
                                "afterSample", false, "evolutionPart", 0, "lastStatus", 0, "swept", false));
  made = vorlin("search restarts", id, plan);
  state = vorlin("search state", id);
  points = SWEPT;
end

function [result, state, points] = reference_pass(fun, lb, ub, types, x, count, cap)
  global SWEPT
  id = record_from(fun, lb, ub, types, x, cap);
  cleanup = onCleanup(@() vorlin("search discard", id));
  result = axis_sweep(struct("lb", lb, "ub", ub, "types", types), id, x, fun(x), count);
  state = vorlin("search state", id);
  points = SWEPT;
end

shift = [1.3; -2.2; 0.7; 3.1; -0.4];
rastrigin = @(x) sum((x - shift) .^ 2 - 10 * cos(2 * pi * (x - shift))) + 50;
steps = @(x) sum(abs(round(x) - [3; -7; 12; 0; 5]));
walled = @walled_cost;
r5 = -ones(5, 1);
%  name, cost, lb, ub, types, x, points, cap, where the pass must end (NaN: anywhere)
cases = {
  "reals, separable",  rastrigin, -5 * ones(5, 1), 5 * ones(5, 1), r5, zeros(5, 1), 100, Inf, ...
      @(x) all(abs(x - shift) < 0.5)
  "integers, every whole number tried", steps, -10 * ones(5, 1), 15 * ones(5, 1), ones(5, 1), zeros(5, 1), 40, Inf, ...
      @(x) isequal(x, [3; -7; 12; 0; 5])
  "integers, a few of many", steps, -10 * ones(5, 1), 15 * ones(5, 1), ones(5, 1), zeros(5, 1), 8, Inf, ...
      @(x) all(x == round(x)) && steps(x) < steps(zeros(5, 1))
  "integers, a middle rounded to minus zero", steps, -3 * ones(5, 1), 5 * ones(5, 1), ones(5, 1), ...
      ones(5, 1), 7, Inf, @(x) all(x == round(x))
  "a fixed variable stays", rastrigin, [-5; -5; 0.25; -5; -5], [5; 5; 0.25; 5; 5], r5, [0; 0; 0.25; 0; 0], 50, Inf, ...
      @(x) x(3) == 0.25
  "a start on a value of the pass", rastrigin, -ones(5, 1), ones(5, 1), r5, 0.1 * ones(5, 1), 20, Inf, @(x) true
  "mixed, with invalid points", walled, [-1; -2; -3], [1; 2; 3], [-1; 1; -1], [0.3; 1; -0.7], 33, Inf, @(x) x(1) <= 0.5
  "a stop inside the pass", rastrigin, -5 * ones(5, 1), 5 * ones(5, 1), r5, zeros(5, 1), 100, 150, @(x) true
  "a stop at the last point of a batch", rastrigin, -5 * ones(5, 1), 5 * ones(5, 1), r5, zeros(5, 1), 100, 201, @(x) true
};
for k = 1:rows(cases)
  [name, fun, lb, ub, types, x, count, cap, lands] = cases{k, :};
  [want, want_state, want_points] = reference_pass(fun, lb, ub, types, x, count, cap);
  [made, state, points] = module_pass(fun, lb, ub, types, x, count, cap, want_state.evaluations);
  % bit for bit: a zero's sign too
  expect_true(isequal(num2hex(points(:)), num2hex(want_points(:))), "%s: the points differ from the reference (%d against %d)", name, ...
              columns(points), columns(want_points));
  expect_equal(rmfield(state, {"elapsed", "timeLeft"}), rmfield(want_state, {"elapsed", "timeLeft"}), ...
               [name ": the record"]);
  expect_equal(numel(made.phases), 1, [name ": one phase"]);
  phase = made.phases(1);
  expect_equal({phase.start, phase.seed, phase.engineStatus, phase.polishEvaluations, phase.polishBest}, ...
               {"axes", 4242, NaN, 0, NaN}, [name ": the phase"]);
  expect_equal(phase.best, want.f, [name ": where the pass ended"]);
  expect_equal({phase.evaluations, phase.bestSoFar}, {want_state.evaluations - 1, want_state.fval}, ...
               [name ": its count and the best cost"]);
  expect_equal({made.state.used, made.state.bestF, made.state.bestX, made.state.swept, made.state.k}, ...
               {want_state.evaluations, want_state.fval, want_state.x, true, 1}, [name ": the state"]);
  expect_true(isempty(made.run) && ~made.polishPass, [name ": no run follows, no polish"]);
  expect_equal(made.kind, either(want.stop || ~isempty(want_state.stop), "axes", ""), [name ": the pass left"]);
  if ~want.stop
    expect_true(lands(want.x) && isequal(want.x, made.state.bestX) || want.f >= fun(x), ...
                "%s: the pass ended at %s", name, mat2str(made.state.bestX', 4));
    expect_true(all(all(points >= lb & points <= ub)), "%s: a point outside the bounds", name);
    expect_true(all(all(points(types > 0, :) == round(points(types > 0, :)))), "%s: an integer not whole", name);
  end
end

% A middle of a cell that rounds to minus zero is tried as such.
[~, ~, points] = module_pass(steps, -3 * ones(5, 1), 5 * ones(5, 1), ones(5, 1), ones(5, 1), 7, Inf, 1000);
expect_true(any(points(:) == 0 & 1 ./ points(:) < 0), "minus zero among the integers' values");

% The stop inside the pass: the cap holds and nothing follows.
[made, state, points] = module_pass(rastrigin, -5 * ones(5, 1), 5 * ones(5, 1), r5, zeros(5, 1), 100, 150, 1000);
expect_true(state.evaluations == 150 && columns(points) == 150 && strcmp(state.stop, "MaxFunctionEvaluations"), ...
            "a cap of 150: %d evaluations, %d points, stop '%s'", state.evaluations, columns(points), state.stop);

% A pass that lowers the cost, with polish on, is left to the caller to
% polish; with budget left the runs follow a pass that is not.
id = record_from(rastrigin, -5 * ones(5, 1), 5 * ones(5, 1), r5, zeros(5, 1), Inf);
plan = struct("n", 5, "x0", zeros(5, 1), "seed", 1, "seedStep", 7919, "firstShare", 0.15, "restartShare", 0.2, ...
              "minRun", 120, "plan", 3000, "budget", 3000, "wholeBox", [1, 1e-6], "aroundBest", [1e-3, 1e-9], ...
              "aroundBestWarm", [1e-3, 1e-9], "fromRandom", [1e-4, 1e-9], "costRatio", 1, "randomOnly", false, ...
              "engine", struct(), "traceFile", "", "polish", true, "functionTolerance", 1e-6, "stallLimit", Inf, ...
              "sweepPoints", 30, "evolution", false, "polishInside", false, "polishCap", 600, ...
              "state", struct("k", 1, "used", 1, "bestX", zeros(5, 1), "bestF", rastrigin(zeros(5, 1)), "stalled", 0, ...
                              "invalidRuns", 0, "afterSample", false, "evolutionPart", 0, "lastStatus", 0, "swept", false));
made = vorlin("search restarts", id, plan);
expect_equal({made.kind, made.polishPass, numel(made.phases), made.phases(end).start, made.state.used}, ...
             {"axes", true, 1, "axes", 151}, "a pass that lowered the cost is left to polish");
made = vorlin("search restarts", id, made.state);
expect_true(made.state.swept && ~any(strcmp({made.phases.start}, "axes")) && strcmp(made.kind, "best") ...
            && ~isempty(made.run), "the next call makes a run around the best point, not the pass again");
vorlin("search discard", id);
