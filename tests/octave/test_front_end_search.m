% The search of vorlin_minimize across its phases (annealing runs, polish,
% restarts): the evaluation cap over all of them, reproducibility, integer
% variables kept whole, a polish that never loses the annealing's best
% point, the stall stop, the caller's limits inside the polish, and boxes
% narrower than the engine's derivative steps.

global TALLY
quiet = struct("Display", "off");
rastrigin = @(x) 10 * numel(x) + sum((x - 0.3) .^ 2 - 10 * cos(2 * pi * (x - 0.3)));
% integers 1 and 2, reals 3 and 4, coupled: the best reals follow the integers
mixed = @(x) (x(1) - 2.6) ^ 2 * 3 + (x(2) + 1.3) ^ 2 + (x(3) - 0.5 * x(1)) ^ 2 ...
             + 5 * (x(4) - sin(x(2))) ^ 2 + 0.5 * x(1) * x(2);
rosen = @(x) sum(100 * (x(2:end) - x(1:end-1) .^ 2) .^ 2 + (1 - x(1:end-1)) .^ 2);
valid_cost = @(g) @(x) flagged_cost(x, g);

% name, cost, x0, lb, ub, options
problems = {
  "rastrigin 3",   valid_cost(rastrigin), [2 2 2], -5 * ones(1, 3), 5 * ones(1, 3), struct()
  "mixed integer", valid_cost(mixed), [0 0 0 0], -5 * ones(1, 4), 6 * ones(1, 4), struct("IntegerVariables", [1 2])
  "rosenbrock 4",  valid_cost(rosen), zeros(4, 1), -2 * ones(4, 1), 2 * ones(4, 1), struct()
  "invalid half",  @(x) flagged_cost(x, @(x) sum((x - 0.5) .^ 2), @(x) x(1) > 0.4, "invalid"), ...
                   [-0.5 0], [-1 -1], [1 1], struct("IntegerVariables", [])
};

% The cap holds over every phase, the Hessian included, with and without
% the polish and for budgets that end in any phase; funcCount and the
% phases account for every call; integer variables stay whole numbers
% inside their bounds at every evaluation.
for k = 1:rows(problems)
  [name, fun, x0, lb, ub, opts] = problems{k, :};
  opts.Display = "off";
  intvars = [];
  if isfield(opts, "IntegerVariables")
    intvars = opts.IntegerVariables;
  end
  for cap = [37, 150, 400, 2500]
    for polish = [true, false]
      opts.MaxFunctionEvaluations = cap;
      opts.Polish = polish;
      TALLY = struct("calls", 0, "points", zeros(numel(x0), 0), "fun", fun);
      [x, fval, exitflag, output] = vorlin_minimize(@tally_front_cost, x0, lb, ub, opts);
      what = sprintf("%s, cap %d, polish %d", name, cap, polish);
      expect_true(TALLY.calls <= cap && output.funcCount == TALLY.calls, ...
                  "%s: %d calls, funcCount %d", what, TALLY.calls, output.funcCount);
      p = output.phases;
      hessian_calls = output.funcCount - sum([p.evaluations]) - sum([p.polishEvaluations]);
      expect_true(any(hessian_calls == [0, 2 * sum(ub(:) > lb(:) & ! ismember((1:numel(x0))', intvars(:))) ^ 2]), ...
                  "%s: the phases account for %d of %d calls", what, output.funcCount - hessian_calls, output.funcCount);
      if ! polish
        expect_equal(sum([p.polishEvaluations]), 0, [what ": no polish when it is off"]);
      end
      P = TALLY.points;
      expect_true(all(all(P(intvars, :) == round(P(intvars, :)))), "%s: an integer variable left the integers", what);
      expect_true(all(all(P >= lb(:) & P <= ub(:))), "%s: an evaluation outside the box", what);
      expect_true(all(x(intvars) == round(x(intvars))), "%s: x has a non-integer integer variable", what);
      % the best valid point over all calls is the answer
      costs = arrayfun(@(j) fun(P(:, j)), 1:columns(P));
      [~, valids] = arrayfun(@(j) fun(P(:, j)), 1:columns(P));
      expect_equal(fval, min(costs(logical(valids))), [what ": fval is the best valid cost evaluated"]);
    end
  end
end

% The polish never gives back a worse point than its run found, and each
% phase's record agrees with the result.
for k = 1:rows(problems)
  [name, fun, x0, lb, ub, opts] = problems{k, :};
  opts.Display = "off";
  opts.MaxFunctionEvaluations = 3000;
  [x, fval, exitflag, output] = vorlin_minimize(fun, x0, lb, ub, opts);
  p = output.phases;
  polished = ! isnan([p.polishBest]);
  expect_true(any(polished), "%s: no phase was polished", name);
  expect_true(all([p(polished).polishBest] <= [p(polished).best]), "%s: a polish ended above its run's best", name);
  expect_true(all(diff([p.bestSoFar]) <= 0), "%s: the best so far rose", name);
  % a lower difference point of the Hessian comes after the last phase
  hessian_lower = ! isempty(strfind(output.message, "A difference point of the Hessian was lower"));
  expect_equal(p(end).bestSoFar, min([output.history(1:end - hessian_lower, 2); Inf]), ...
               [name ": the last phase's best so far is the history's"]);
  expect_true(fval <= p(end).bestSoFar, "%s: fval %g above the phases' best %g", name, fval, p(end).bestSoFar);
  expect_equal(p(1).start, "x0", [name ": the first run starts at x0"]);
end

% The polish takes the annealing's best to the last digits: Rosenbrock-4
% reaches 1e-8 where the annealing alone does not (on a budget below
% 400*(n+1), which has no evolution phase).
[~, f_on] = vorlin_minimize(problems{3, 2}, zeros(4, 1), -2 * ones(4, 1), 2 * ones(4, 1), ...
                            struct("Display", "off", "MaxFunctionEvaluations", 1900));
[~, f_off] = vorlin_minimize(problems{3, 2}, zeros(4, 1), -2 * ones(4, 1), 2 * ones(4, 1), ...
                             struct("Display", "off", "MaxFunctionEvaluations", 1900, "Polish", false));
expect_true(f_on < 1e-8 && f_on < f_off, "Rosenbrock-4: %g with the polish, %g without", f_on, f_off);

% Where the restarts start: on a budget of 100 to 250 evaluations per
% variable plus one they all start from random points, otherwise the odd
% ones go back to the best point so far; from 400 per variable plus one
% the evolution phase comes right after run 0.
rastrigin2 = @(x) 20 + sum(x(:) .^ 2 - 10 * cos(2 * pi * x(:)));
for c = {250, "alternating"; 400, "random"; 700, "random"; 2000, "alternating"}'
  [budget, kind] = deal(c{:});
  [~, ~, ~, output] = vorlin_minimize(rastrigin2, [3.3 -2.1], [-5.2 -4.9], [5.1 5.3], ...
                                      struct("Display", "off", "MaxFunctionEvaluations", budget, ...
                                             "MaxStallRuns", 100, "Seed", 7));
  starts = {output.phases.start};
  % the pass along the axes comes right after run 0, when the plan pays
  % for 20 values a variable
  expect_equal(any(strcmp(starts, "axes")), budget >= 700, sprintf("budget %d: the pass along the axes", budget));
  starts = starts(~strcmp(starts, "axes"));
  expect_true(numel(starts) >= 3 && strcmp(starts{1}, "x0"), "budget %d: restarts %s", budget, strjoin(starts, " "));
  evolution = strcmp(starts, "evolution");
  expect_true(isequal(any(evolution), budget >= 1200) && ~any(diff(find(evolution)) ~= 1) ...
              && (~any(evolution) || find(evolution, 1) == 2), ...
              "budget %d: the evolution phase's runs (%s)", budget, strjoin(starts, " "));
  later = starts(2:end);
  later = later(~strcmp(later, "evolution"));
  if strcmp(kind, "random")
    expect_true(all(strcmp(later, "random")), "budget %d: every restart random (%s)", budget, strjoin(starts, " "));
  else
    expect_true(all(strcmp(later(1:2:end), "best")) && all(strcmp(later(2:2:end), "random")), ...
                "budget %d: restarts alternate (%s)", budget, strjoin(starts, " "));
  end
end

% The same seed repeats the whole search bit for bit: every phase, the
% polish and the restarts; another seed changes it.
o = struct("Display", "off", "MaxFunctionEvaluations", 3000, "IntegerVariables", [1 2], "Seed", 12345);
[x1, f1, e1, out1] = vorlin_minimize(problems{2, 2}, [0 0 0 0], -5 * ones(1, 4), 6 * ones(1, 4), o);
[x2, f2, e2, out2] = vorlin_minimize(problems{2, 2}, [0 0 0 0], -5 * ones(1, 4), 6 * ones(1, 4), o);
expect_true(numel(out1.phases) >= 3, "the search restarted (%d phases)", numel(out1.phases));
expect_true(isequal(x1, x2) && isequal(f1, f2) && isequal(e1, e2), "the same seed gives the same result");
expect_true(isequal(out1.history, out2.history) && isequaln(out1.phases, out2.phases) ...
            && isequaln(out1.hessian, out2.hessian), "the same seed gives the same phases and history");
seeds = [out1.phases.seed];
evolution = strcmp({out1.phases.start}, "evolution");
expect_true(any(evolution) && all(seeds(evolution) == 12345 + 104729), "the evolution phase's seed follows from Seed");
annealing = ~evolution & ~strcmp({out1.phases.start}, "axes");
expect_equal(seeds(annealing), 12345 + 7919 * (0:nnz(annealing) - 1), "the seeds of the annealing runs follow from Seed");
o.Seed = 54321;
[~, ~, ~, out3] = vorlin_minimize(problems{2, 2}, [0 0 0 0], -5 * ones(1, 4), 6 * ones(1, 4), o);
expect_true(! isequal(out1.history, out3.history), "another seed gives another search");

% A valid region too small for the annealing runs to meet (a disc of
% radius 0.03 in a box of side 2, 1 point in 1400): once a whole run has
% found no valid point, the box is sampled evenly until one turns up, and
% the search goes on from there to the disc's edge nearest (0.9, -0.9).
centre = [0.63; -0.41];
disc = @(x) flagged_cost(x, @(x) sum((x(:) - [0.9; -0.9]) .^ 2), @(x) sum((x(:) - centre) .^ 2) > 0.03 ^ 2, "invalid");
edge = centre + 0.03 * ([0.9; -0.9] - centre) / norm([0.9; -0.9] - centre);
for seed = 1:4
  o = struct("Display", "off", "MaxFunctionEvaluations", 6000, "Seed", seed);
  TALLY = struct("calls", 0, "points", zeros(2, 0), "fun", disc);
  [x, fval, exitflag, output] = vorlin_minimize(@tally_front_cost, [-0.8 0.8], [-1 -1], [1 1], o);
  p = output.phases;
  sampled = strcmp({p.start}, "sample");
  if isnan(p(1).best)
    expect_true(numel(p) > 1 && sampled(2), "seed %d: no sample after a run without a valid point (%s)", ...
                seed, strjoin({p.start}, ", "));
    expect_true(isfinite(p(2).best), "seed %d: the sample found no valid point", seed);
  else
    expect_true(! any(sampled), "seed %d: a sample although the first run found a valid point", seed);
  end
  expect_true(norm(x(:) - edge) < 2e-3 && abs(fval - sum((edge - [0.9; -0.9]) .^ 2)) < 1e-5, ...
              "seed %d: the search ended at %s, cost %.9g, not at the edge", seed, mat2str(x, 6), fval);
  hessian_calls = output.funcCount - sum([p.evaluations]) - sum([p.polishEvaluations]);
  expect_true(any(hessian_calls == [0, 8]) && output.funcCount == TALLY.calls && TALLY.calls <= 6000, ...
              "seed %d: the phases account for %d of %d calls (%d made)", seed, ...
              output.funcCount - hessian_calls, output.funcCount, TALLY.calls);
  TALLY = struct("calls", 0, "points", zeros(2, 0), "fun", disc);
  [~, ~, ~, again] = vorlin_minimize(@tally_front_cost, [-0.8 0.8], [-1 -1], [1 1], o);
  expect_true(isequaln(again.phases, output.phases) && isequal(again.history, output.history), ...
              "seed %d: the sample is not repeated by the same seed", seed);
end

% The stall stop: an easy problem ends early with exitflag 1 once
% MaxStallRuns runs in a row gained nothing; without it the whole budget
% goes (exitflag 0).
bowl = @(x) sum((x - 0.25) .^ 2);
for stall = [2, 4]
  [~, fval, exitflag, output] = vorlin_minimize(bowl, [0.9 -0.6 0], -ones(1, 3), ones(1, 3), ...
                                                struct("Display", "off", "MaxFunctionEvaluations", 1e5, ...
                                                       "MaxStallRuns", stall));
  p = output.phases;
  gains = -diff([p.bestSoFar]);
  expect_true(exitflag == 1 && output.funcCount < 1e5 && fval < 1e-12, ...
              "stall %d: exitflag %d after %d evaluations, fval %g", stall, exitflag, output.funcCount, fval);
  expect_true(all(gains(end - stall + 1:end) <= 1e-6 * (1 + abs(fval))), "stall %d: the last runs gained", stall);
  expect_true(! isempty(strfind(output.message, "stalled")), "the stall message: %s", output.message);
end
[~, ~, exitflag, output] = vorlin_minimize(bowl, [0.9 -0.6 0], -ones(1, 3), ones(1, 3), ...
                                           struct("Display", "off", "MaxFunctionEvaluations", 3000, ...
                                                  "MaxStallRuns", Inf));
expect_true(exitflag == 0 && output.funcCount == 3000, "MaxStallRuns Inf spends the budget: %d, exitflag %d", ...
            output.funcCount, exitflag);

% The caller's limits also end the search inside the polish: the
% objective limit (5), an OutputFcn (-1), and fun's immediate exit (-1).
[~, fval, exitflag, output] = vorlin_minimize(bowl, [0.9 -0.6 0], -ones(1, 3), ones(1, 3), ...
                                              struct("Display", "off", "ObjectiveLimit", 1e-14));
expect_true(exitflag == 5 && fval <= 1e-14, "ObjectiveLimit reached by the polish: exitflag %d, fval %g", exitflag, fval);
expect_true(output.phases(end).polishEvaluations > 0, "the limit was reached in the polish");
global SEEN_COUNTS
SEEN_COUNTS = [];
watcher = @(x, values, state) record_count(values.funccount, values.bestfval) >= 1500;
[~, ~, exitflag, output] = vorlin_minimize(problems{3, 2}, zeros(4, 1), -2 * ones(4, 1), 2 * ones(4, 1), ...
                                           struct("Display", "off", "OutputFcn", watcher, "DisplayInterval", 50));
expect_true(exitflag == -1 && output.funcCount >= 1500 && output.funcCount < 1600, ...
            "OutputFcn stop: exitflag %d after %d evaluations", exitflag, output.funcCount);
expect_true(all(diff(SEEN_COUNTS(:, 1)) >= 0), "the evaluation count seen by OutputFcn never falls across phases");
seen = SEEN_COUNTS(! isnan(SEEN_COUNTS(:, 2)), 2);       % the 'init' call has no best yet
expect_true(all(diff(seen) <= 0), "the best cost seen by OutputFcn never rises across phases");

% A box narrower than the engine's derivative steps, (1 +- delta_x) x: both
% steps lie outside it, and fun is never called there; the engine takes
% them as invalid points. The search ends normally, inside the box, so a
% later run may start from its result.
global RECORDED
lb = [1e6 0];
ub = [1e6+100 1];
RECORDED = zeros(2, 0);
[x, fval, exitflag, output] = vorlin_minimize(@(x) recorded_cost(x, @(y) y(1) + (y(2) - 0.3) ^ 2), ...
                                              [1e6+50 0.5], lb, ub, quiet);
expect_equal(exitflag, 0, "a narrow box: exitflag");
expect_equal(size(RECORDED, 2), output.funcCount, "a narrow box: every call of fun counted");
expect_true(all(all(RECORDED >= lb' & RECORDED <= ub')), "a narrow box: fun called outside the box");
expect_true(all(x >= lb & x <= ub) && abs(x(2) - 0.3) < 0.01, "a narrow box: x = [%.17g %.17g]", x);
[~, ~, again] = vorlin_minimize(@(x) x(1) + (x(2) - 0.3) ^ 2, x, lb, ub, setfield(quiet, "Hessian", "off"));
expect_equal(again, 0, "a run from the narrow box's result");
RECORDED = zeros(1, 0);
[x, fval, exitflag] = vorlin_minimize(@(x) recorded_cost(x, @(y) y ^ 2), 1, 1, 1 + 1e-9, quiet);
expect_true(x >= 1 && x <= 1 + 1e-9 && fval == x ^ 2 && exitflag == 0, "a box of width 1e-9: x = %.17g", x);
expect_true(all(RECORDED >= 1 & RECORDED <= 1 + 1e-9), "a box of width 1e-9: fun called outside it");
