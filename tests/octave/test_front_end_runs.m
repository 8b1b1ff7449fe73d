% Whole runs of vorlin_minimize: each kind of handle and both forms of fun,
% row and column shapes, every way a run can end with its exit flag, the
% evaluation cap, the seed, the policy for costs that cannot be compared,
% and the Hessian at the best point.

quiet = struct("Display", "off");
lb = [-1 -1];
ub = [1 1];
x0 = [0.9 -0.6];

% Each kind of handle, both forms of fun, and extra data through a closure.
% Every cost has its lowest point at 0.25 in each component; the two-output
% named cost marks x(1) < 0 invalid.
handles = front_end_handles(0.25);
weight = 3;
closure = @(x) weight * sum((x - 0.25) .^ 2);
kinds = {
  % fun                          outputs   name
  @(x) sum((x - 0.25) .^ 2),     1,        "anonymous"
  closure,                       1,        "closure with extra data"
  @named_front_cost,             2,        "named function, [cost, valid]"
  "named_front_cost",            2,        "function name"
  handles.subfunction,           2,        "subfunction"
  handles.nested,                1,        "nested function"
};
for k = 1:rows(kinds)
  [x, fval, exitflag, output] = vorlin_minimize(kinds{k, 1}, x0, lb, ub, quiet);
  expect_true(exitflag == 0, "%s: exitflag %d (%s)", kinds{k, 3}, exitflag, output.message);
  expect_true(all(abs(x - 0.25) < 1e-3), "%s: x = %s", kinds{k, 3}, mat2str(x));
  expect_true(fval >= 0 && fval < 1e-5, "%s: fval %g", kinds{k, 3}, fval);
end

% The validity output is obeyed: with the lowest point made invalid the
% result is the best valid point, on the border x(1) = 0.
expect_equal(nargout(@named_front_cost), 2, "a named two-output cost declares two outputs");
[x, fval] = vorlin_minimize(@valid_right_half_cost, x0, lb, ub, quiet);
expect_true(x(1) >= 0 && x(1) < 1e-3 && abs(x(2) + 0.5) < 1e-3, "the best valid point: %s", mat2str(x));

% Shapes: x comes back, and fun is called, in the shape of x0; the bounds
% may have either shape.
global FRONT_CALLS FRONT_SHAPE
shapes = {
  % x0              lb              ub
  [0.9 -0.6],       [-1 -1],        [1 1]
  [0.9; -0.6],      [-1; -1],       [1; 1]
  [0.9 -0.6],       [-1; -1],       [1 1]
  [0.9; -0.6],      [-1 -1],        [1; 1]
  0.9,              -1,             1
  int32([1 0]),     single([-1 -1]), [2 1]
  single([0.5; 0]), int8([-1 -1]),  [1; 1]
};
for k = 1:rows(shapes)
  FRONT_CALLS = 0;
  [x, ~, ~, output] = vorlin_minimize(@counting_front_cost, shapes{k, :}, quiet);
  expect_equal(size(x), size(shapes{k, 1}), sprintf("the shape of x, case %d", k));
  expect_equal(FRONT_SHAPE, size(shapes{k, 1}), sprintf("the shape fun was given, case %d", k));
  expect_equal(output.funcCount, FRONT_CALLS, sprintf("funcCount counts every call, case %d", k));
end

% Other numeric classes are taken as the doubles they hold.
same_seed = struct("Display", "off", "Seed", 11);
[x_double, f_double] = vorlin_minimize(@counting_front_cost, [1 0], [-1 -1], [2 1], same_seed);
[x_other, f_other] = vorlin_minimize(@counting_front_cost, int32([1 0]), single([-1 -1]), int16([2 1]), same_seed);
expect_equal([x_other, f_other], [x_double, f_double], "integer and single arguments run as their doubles");

% Every way a run can end.
stopper = @(x, values, state) strcmp(state, "iter") && values.funccount >= 200;
endings = {
  % fun                              options                                                     exitflag
  @(x) sum(x .^ 2),                  struct("MaxStallRuns", 3)                                   1
  @(x) sum(x .^ 2),                  struct()                                                    0
  @(x) sum(x .^ 2),                  struct("ObjectiveLimit", 0.05)                              5
  @(x) sum(x .^ 2),                  struct("MaxFunctionEvaluations", 150)                       0
  @(x) sum(x .^ 2),                  struct("OutputFcn", stopper)                                -1
  @(x) sum(x .^ 2),                  struct("PlotFcn", {{stopper}})                              -1
  @immediate_exit_cost,              struct()                                                    -1
  @always_invalid_cost,              struct("MaxFunctionEvaluations", 3000)                      -2
  @(x) NaN,                          struct("MaxFunctionEvaluations", 3000)                      -2
  @(x) Inf,                          struct("MaxFunctionEvaluations", 2000)                      -2
  @mostly_invalid_cost,              struct("Engine", struct("limit_invalid", 1), "MaxStallRuns", 6, ...
                                            "MaxFunctionEvaluations", 1000)                    -4
  @slow_cost,                        struct("MaxTime", 0.1)                                      -5
  @(x) sum(x .^ 2),                  struct("MaxTime", 1e-9)                                     -2
};
for k = 1:rows(endings)
  opts = endings{k, 2};
  opts.Display = "off";
  [x, fval, exitflag, output] = vorlin_minimize(endings{k, 1}, x0, lb, ub, opts);
  expect_equal(exitflag, endings{k, 3}, sprintf("exitflag of ending %d (%s)", k, output.message));
  expect_true(ischar(output.message) && ! isempty(output.message), "a message for ending %d", k);
  if exitflag == -2
    expect_equal(x, NaN(size(x0)), "x when no point is feasible");
    expect_equal(fval, NaN, "fval when no point is feasible");
    expect_true(! isempty(strfind(output.message, "No feasible point")), "the -2 message says why");
    expect_true(isempty(output.history), "no history without a feasible point");
  else
    expect_true(all(x >= lb & x <= ub), "x inside the box, ending %d", k);
    expect_equal(output.history(end, 2), fval, sprintf("the history ends at fval, ending %d", k));
    expect_true(all(diff(output.history(:, 2)) < 0), "the history falls, ending %d", k);
  end
end
% Every variable fixed: x0 is the only point, evaluated once, and the
% engine is not started.
fixed = {
  % fun                     exitflag   x             fval
  @(x) sum(x .^ 2),         1,         [0.5 -0.25],  0.3125
  @always_invalid_cost,     -2,        [NaN NaN],    NaN
};
for k = 1:rows(fixed)
  [x, fval, exitflag, output] = vorlin_minimize(fixed{k, 1}, [0.5 -0.25], [0.5 -0.25], [0.5 -0.25], quiet);
  expect_equal({exitflag, x, fval, output.funcCount}, {fixed{k, 2:4}, 1}, sprintf("every variable fixed, case %d", k));
end
[~, fval] = vorlin_minimize(@(x) sum(x .^ 2), x0, lb, ub, struct("ObjectiveLimit", 0.05, "Display", "off"));
expect_true(fval <= 0.05, "ObjectiveLimit: fval %g at or below the limit", fval);

% The evaluation cap is never exceeded, wherever it falls (initial sampling,
% the loop, the engine's derivatives, the Hessian).
for cap = [1 2 5 6 40 333 1500 6000]
  FRONT_CALLS = 0;
  [~, ~, exitflag, output] = vorlin_minimize(@counting_front_cost, [0.9 -0.6 0.1], -ones(1, 3), ones(1, 3), ...
                                             struct("MaxFunctionEvaluations", cap, "Display", "off"));
  expect_true(FRONT_CALLS <= cap, "cap %d: %d calls", cap, FRONT_CALLS);
  expect_equal(output.funcCount, FRONT_CALLS, sprintf("funcCount under the cap %d", cap));
end

% The same seed gives the same result bit for bit; another seed another one.
runs = cell(1, 3);
for k = 1:3
  seed = [11 11 12](k);
  [x, fval, exitflag, output] = vorlin_minimize(@(x) sum((x - 0.25) .^ 2) + sum(cos(9 * x)), x0, lb, ub, ...
                                                struct("Seed", seed, "Display", "off"));
  runs{k} = {num2hex([x(:); fval]), exitflag, output.history, output.hessian, output.seed};
end
expect_equal(runs{1}, runs{2}, "two runs with one seed");
expect_true(! isequal(runs{1}{3}, runs{3}{3}), "runs with different seeds");
expect_equal(runs{1}{5}, 11, "output.seed");

% NaN, Inf and costs of magnitude 1e18 or more mark the point invalid and the
% search goes on: the result is the best ordinary point.
[x, fval, exitflag] = vorlin_minimize(@patchy_cost, x0, lb, ub, quiet);
expect_equal(exitflag, 0, "exitflag with NaN, Inf and huge costs about");
expect_true(all(x >= 0) && fval < 1e-4, "the best ordinary point: %s, %g", mat2str(x), fval);

% The Hessian at the best point: within 1 % of the truth on quadratics whose
% lowest point is at 0 (where a relative step fails) and at a bound (where
% the differences are one-sided), with the tangents near 0 there.
a = [1 4 0.25];
quadratics = {
  % fun                                      lb             ub          x0                 true diag(H)     true tangents
  @(x) sum(a .* x .^ 2),                     -ones(1, 3),   ones(1, 3), [0.5 -0.5 0.5],    2 * a,           [0 0 0]
  @(x) sum(a .* x .^ 2) + x(1) * x(2),       -ones(1, 3),   ones(1, 3), [0.5 -0.5 0.5],    2 * a,           [0 0 0]
  @(x) sum(a .* (x - 1) .^ 2),               zeros(1, 3),   ones(1, 3), [0.5 0.5 0.5],     2 * a,           [0 0 0]
  @(x) sum(a .* (x + 2) .^ 2),               zeros(1, 3),   ones(1, 3), [0.5 0.5 0.5],     2 * a,           4 * a
};
for k = 1:rows(quadratics)
  [x, ~, ~, output] = vorlin_minimize(quadratics{k, 1}, quadratics{k, 4}, quadratics{k, 2}, quadratics{k, 3}, quiet);
  H = output.hessian;
  expect_equal(size(H), [3 3], sprintf("the Hessian's size, case %d", k));
  expect_true(all(abs(diag(H)' - quadratics{k, 5}) <= 0.01 * quadratics{k, 5}), ...
              "case %d: diag(H) = %s", k, mat2str(diag(H)', 6));
  expect_true(all(abs(output.tangents' - quadratics{k, 6}) <= 0.01 * max(abs(quadratics{k, 6}), 1) + 2e-2), ...
              "case %d: tangents %s", k, mat2str(output.tangents', 6));
  expect_equal(H, H', sprintf("the Hessian is symmetric, case %d", k));
end
[~, ~, ~, output] = vorlin_minimize(quadratics{2, 1}, [0.5 -0.5 0.5], -ones(1, 3), ones(1, 3), quiet);
expect_true(abs(output.hessian(1, 2) - 1) < 0.01, "the mixed derivative: %g", output.hessian(1, 2));

% Integer and fixed variables get NaN rows and columns; the Hessian can be
% switched off, and 'on' keeps its evaluations back from the search.
[x, ~, ~, output] = vorlin_minimize(@(x) sum(x .^ 2), [1 0.5 0.3], [-3 -1 0.3], [3 1 0.3], ...
                                    struct("IntegerVariables", 1, "Display", "off"));
expect_true(x(1) == round(x(1)) && x(3) == 0.3, "integer and fixed variables: %s", mat2str(x));
expect_true(all(isnan(output.hessian([1 3], :)(:))) && abs(output.hessian(2, 2) - 2) < 0.02, ...
            "NaN rows for integer and fixed variables: %s", mat2str(output.hessian, 4));
[~, ~, ~, output] = vorlin_minimize(@(x) sum(x .^ 2), x0, lb, ub, struct("Hessian", "off", "Display", "off"));
expect_true(isempty(output.hessian) && isempty(output.tangents), "Hessian 'off'");
FRONT_CALLS = 0;
[~, ~, exitflag, output] = vorlin_minimize(@counting_front_cost, x0, lb, ub, ...
                                           struct("Hessian", "on", "MaxFunctionEvaluations", 100, "Display", "off"));
expect_true(exitflag == 0 && ! isempty(output.hessian) && FRONT_CALLS == 100 && output.funcCount == 100, ...
            "Hessian 'on' under a tight cap: exitflag %d, %d calls", exitflag, FRONT_CALLS);
% 'auto' leaves the Hessian's 8 evaluations over when they are at most a
% tenth of the cap, and otherwise takes it only from what the search left.
[~, ~, ~, output] = vorlin_minimize(@counting_front_cost, x0, lb, ub, ...
                                    struct("MaxFunctionEvaluations", 50, "Display", "off"));
expect_true(isempty(output.hessian) && ! isempty(strfind(output.message, "Hessian was not taken")), ...
            "Hessian 'auto' without the budget: %s", output.message);
FRONT_CALLS = 0;
[~, ~, ~, output] = vorlin_minimize(@counting_front_cost, x0, lb, ub, ...
                                    struct("MaxFunctionEvaluations", 100, "Display", "off"));
expect_true(! isempty(output.hessian) && FRONT_CALLS == output.funcCount && output.funcCount <= 100, ...
            "Hessian 'auto' with a tenth of the cap: %d calls, %s", FRONT_CALLS, output.message);

% The output's fields, and a trace only when asked for.
[~, ~, ~, output] = vorlin_minimize(@(x) sum(x .^ 2), x0, lb, ub, quiet);
expect_equal(sort(fieldnames(output))', sort({"funcCount", "funcErrors", "iterations", "message", "seed", "elapsed", ...
             "engineStatus", "traceFile", "tangents", "hessian", "history", "phases"}), "the fields of output");
expect_true(! exist("qox.log", "file") && isempty(output.traceFile), "no trace file by default");
[~, ~, ~, output] = vorlin_minimize(@(x) sum(x .^ 2), x0, lb, ub, struct("TraceFile", "front.log", "Display", "off"));
expect_equal(output.traceFile, "front.log", "output.traceFile");
expect_true(! isempty(strfind(file_text("front.log"), "Limit_Acceptances")), "the trace was written");
% Each annealing run of the search reads back as complete: the runs that
% the search ended (their share spent) with the status -3 and the reason.
runs = vorlin_trace("front.log");
annealing = output.phases(~ismember({output.phases.start}, {"evolution", "axes"}));
expect_equal(numel(runs), numel(annealing), "one run in the trace per annealing run");
expect_true(all([runs.complete]), "every run of the trace is complete");
ended = [runs.status] == -3;
expect_true(any(ended), "runs that the search ended");
expect_equal(unique(arrayfun(@(r) r.exit.detail, runs(ended), "UniformOutput", false)), ...
             {"its share of evaluations was spent"}, "the reason of the runs the search ended");
expect_equal(arrayfun(@(r) r.exit.evaluations, runs(ended)), [annealing(ended).evaluations], ...
             "the evaluations of each ended run");

% Display: nothing with 'off', one summary with 'final', progress lines with
% 'iter'.
expect_equal(evalc("vorlin_minimize(@(x) sum(x .^ 2), x0, lb, ub, quiet);"), "", "Display 'off'");
text = evalc("vorlin_minimize(@(x) sum(x .^ 2), x0, lb, ub);");
expect_true(numel(strsplit(strtrim(text), "\n")) == 2 && ! isempty(strfind(text, "exitflag 0")), ...
            "Display 'final': [%s]", text);
text = evalc("vorlin_minimize(@(x) sum(x .^ 2), x0, lb, ub, struct('Display', 'iter', 'DisplayInterval', 200));");
expect_true(! isempty(regexp(text, "evaluations +best cost", "once")) && ...
            ! isempty(regexp(text, "\n +200 +[-0-9.e]+ ", "once")) && ! isempty(regexp(text, "\n +400 ", "once")), ...
            "Display 'iter': [%s]", text);

% OutputFcn: the states in order, optimValues as documented, x the best
% point in the shape of x0.
global SEEN_STATES
SEEN_STATES = {};
recorder = @(x, values, state) record_state(x, values, state);
[x, fval, ~, output] = vorlin_minimize(@(x) sum(x .^ 2), [0.9; -0.6], [-1; -1], [1; 1], ...
                                       struct("OutputFcn", recorder, "Display", "off"));
expect_equal(SEEN_STATES{1}.state, "init", "the first state");
expect_equal(SEEN_STATES{end}.state, "done", "the last state");
expect_true(all(strcmp(cellfun(@(s) s.state, SEEN_STATES(2:end - 1), "UniformOutput", false), "iter")), "iter states");
last = SEEN_STATES{end};
expect_equal({last.x, last.values.fval, last.values.funccount}, {x, fval, output.funcCount}, "the 'done' call");
expect_equal(size(SEEN_STATES{2}.x), [2 1], "x in the shape of x0 at 'iter'");
expect_true(all(isfield(SEEN_STATES{2}.values, {"funccount", "fval", "bestx", "iteration", "lastfval"})), ...
            "the fields of optimValues");
