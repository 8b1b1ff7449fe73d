% Every limit of a vorlin_minimize call ends the call where it acts: no
% evaluation follows it, in an annealing run, in the polish or in the
% Hessian, and the count that output reports is the count of calls of fun.
% The call's record in the module checks each limit before each
% evaluation; a stop requested at evaluation k is the last evaluation.

global WATCH
n = 3;
x0 = [0.9 -0.6 0.1];
lb = -ones(1, n);
ub = ones(1, n);
quiet = struct("Display", "off", "Seed", 17);

% Where the phases of the plain search lie: run 0 and its polish, then the
% Hessian, which takes the last 2 n^2 evaluations.
reset_watch(n, Inf, 0);
[~, ~, ~, plain] = vorlin_minimize(@watched_cost, x0, lb, ub, quiet);
first_run = plain.phases(1).evaluations;
expect_true(plain.phases(1).polishEvaluations > 10, "run 0 is polished");
in_polish = first_run + 5;
in_hessian = plain.funcCount - 2 * n * n + 3;

% A stop asked for by fun (immediate exit) at call k, in each phase: exitflag
% -1 and k evaluations in all.
for k = [200, in_polish, in_hessian]
  reset_watch(n, k, 0);
  [~, ~, exitflag, output] = vorlin_minimize(@watched_cost, x0, lb, ub, quiet);
  expect_equal([exitflag, output.funcCount, WATCH.calls], [-1, k, k], ...
               sprintf("immediate exit at call %d: exitflag, funcCount and calls", k));
  expect_true(! isempty(strfind(output.message, "immediate exit")), "the message names the request: %s", ...
              output.message);
end

% An OutputFcn that asks to stop at evaluation k, in each phase: the call
% ends there, with no Hessian after it.
for k = [300, in_polish, in_hessian]
  reset_watch(n, Inf, 0);
  stopper = @(x, values, state) values.funccount >= k;
  opts = setfield(setfield(quiet, "OutputFcn", stopper), "DisplayInterval", 1);
  [~, ~, exitflag, output] = vorlin_minimize(@watched_cost, x0, lb, ub, opts);
  expect_equal([exitflag, output.funcCount, WATCH.calls], [-1, k, k], ...
               sprintf("OutputFcn stop at %d: exitflag, funcCount and calls", k));
  expect_true(isempty(output.hessian), "no Hessian after a stop at %d", k);
end

% The objective limit: the first valid cost at or below it is the last
% evaluation.
reset_watch(n, Inf, 0);
[~, fval, exitflag, output] = vorlin_minimize(@watched_cost, x0, lb, ub, setfield(quiet, "ObjectiveLimit", 1e-3));
costs = sum((WATCH.points - 0.25) .^ 2, 1);
expect_equal([exitflag, WATCH.calls, output.funcCount], [5, find(costs <= 1e-3, 1), WATCH.calls], ...
             "ObjectiveLimit: exitflag, the first point below it is the last call");
expect_equal(fval, costs(end), "ObjectiveLimit: fval is the cost of that point");

% The cap, whatever it is: never more calls than MaxFunctionEvaluations,
% and output counts them all.
for cap = [1, 7, 60, 333, 2000]
  reset_watch(n, Inf, 0);
  [~, ~, ~, output] = vorlin_minimize(@watched_cost, x0, lb, ub, setfield(quiet, "MaxFunctionEvaluations", cap));
  expect_true(WATCH.calls <= cap && output.funcCount == WATCH.calls, ...
              "cap %d: %d calls, funcCount %d", cap, WATCH.calls, output.funcCount);
end

% MaxTime: a cost of 2 ms a call and a limit of 0.3 s. No evaluation starts
% after the limit (counted from the call), and the Hessian, which would take
% longer than what is left, is not taken.
reset_watch(n, Inf, 0.002);
started = tic();
[~, ~, exitflag, output] = vorlin_minimize(@watched_cost, x0, lb, ub, setfield(quiet, "MaxTime", 0.3));
took = toc(started);
expect_equal(exitflag, -5, "MaxTime: exitflag");
expect_equal(output.funcCount, WATCH.calls, "MaxTime: every call counted");
expect_true(WATCH.started(end) < 0.3 + 0.05, "MaxTime: the last call started %.3f s in", WATCH.started(end));
expect_true(took < 0.3 + 0.25, "MaxTime: the call returned after %.3f s", took);
expect_true(isempty(output.hessian), "MaxTime: no Hessian after the time limit");

% A solved problem ends after the same evaluations whatever the cap: a cap
% up to one round (1e5 here) is spent, a larger one or none ends on stalls
% of runs sized as for one round.
bowl = @(x) sum((x - 0.3) .^ 2);
counts = zeros(1, 3);
caps = [1e6, 2^53, Inf];
for k = 1:numel(caps)
  [~, fval, exitflag, output] = vorlin_minimize(bowl, [0 0], [-5 -5], [5 5], ...
                                                setfield(quiet, "MaxFunctionEvaluations", caps(k)));
  expect_true(exitflag == 1 && fval < 1e-12, "cap %g: exitflag %d, fval %g", caps(k), exitflag, fval);
  counts(k) = output.funcCount;
end
expect_equal(counts, counts(1) * [1 1 1], "evaluations of a solved bowl at the caps 1e6, 2^53 and Inf");
expect_true(counts(1) < 5e5, "a solved bowl took %d evaluations", counts(1));
[~, ~, exitflag, output] = vorlin_minimize(bowl, [0 0], [-5 -5], [5 5], setfield(quiet, "MaxFunctionEvaluations", 1e5));
expect_true(exitflag == 0 && output.funcCount == 1e5, "a cap of one round is spent: exitflag %d, %d evaluations", ...
            exitflag, output.funcCount);
