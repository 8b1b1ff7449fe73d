function cases = reference_cases()
  % REFERENCE_CASES  The searches whose results are kept bit for bit in
  % tests/octave/reference/front_end_runs.txt: a name, fun, x0, lb, ub and
  % the options of each. Between them they take every path of the search:
  % run 0 and the restarts, the polish of real and integer variables, the
  % small-budget and the long-run schedules, the evolution phase, the even
  % sample of a problem whose valid region is small, the stall stop (with
  % MaxStallRuns given), the cap, a fixed variable, points marked invalid
  % and the Hessian.
  bowl = @(x) sum((x - 0.25) .^ 2);
  rastrigin = @(x) sum(x .^ 2 - 10 * cos(2 * pi * x)) + 10 * numel(x);
  mixed = @(x) (x(1) - 1.3) ^ 2 + (x(2) + 0.4) ^ 2 + (x(3) - 2) ^ 2 + 0.1 * x(1) * x(3);
  quiet = struct('Display', 'off');
  cases = {
    'bowl',           bowl, [0.9 -0.6], [-1 -1], [1 1], quiet
    'bowl small cap', bowl, [0.9 -0.6], [-1 -1], [1 1], setfield(quiet, 'MaxFunctionEvaluations', 50)
    'rastrigin3',     rastrigin, [2 -1 3], [-5 -5 -5], [5 5 5], setfield(quiet, 'Seed', 11)
    'rastrigin3 1e3', rastrigin, [2 -1 3], [-5 -5 -5], [5 5 5], setfield(setfield(quiet, 'Seed', 12), 'MaxFunctionEvaluations', 1000)
    'rastrigin8 long', rastrigin, 0.5 * ones(1, 8), -5 * ones(1, 8), 5 * ones(1, 8), setfield(setfield(quiet, 'Seed', 3), 'MaxFunctionEvaluations', 30000)
    'mixed',          mixed, [0 0 0], [-3 -3 -3], [3 3 3], setfield(setfield(quiet, 'IntegerVariables', 3), 'Seed', 5)
    'fixed variable', bowl, [0.9 0.5], [-1 0.5], [1 0.5], quiet
    'disc',           @disc_cost, [0.9 0.9], [-1 -1], [1 1], setfield(setfield(quiet, 'Seed', 21), 'MaxFunctionEvaluations', 4000)
    'half plane',     @right_half_cost, [0.5 0.5], [-1 -1], [1 1], setfield(quiet, 'Seed', 8)
    'hessian off',    bowl, [0.9 -0.6], [-1 -1], [1 1], setfield(quiet, 'Hessian', 'off')
    'bowl stall',     bowl, [0.9 -0.6], [-1 -1], [1 1], setfield(quiet, 'MaxStallRuns', 3)
    'rotated valley', @(x) 100 * (x(1) + x(2) - 1) ^ 2 + (x(1) - x(2)) ^ 2, [0.9 -0.6], [-1 -1], [1 1], setfield(quiet, 'Seed', 4)
  };
end

function [cost, valid] = disc_cost(x)
  % a cost whose valid region is a small disc off the centre of the box
  cost = (x(1) - 0.3) ^ 2 + (x(2) + 0.2) ^ 2;
  valid = (x(1) - 0.5) ^ 2 + (x(2) - 0.5) ^ 2 <= 0.03 ^ 2;
end

function [cost, valid] = right_half_cost(x)
  % a bowl whose centre lies where the points are invalid
  cost = sum(x .^ 2);
  valid = x(1) >= 0.2;
end
