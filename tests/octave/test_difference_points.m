% The points at which the Hessian and the tangents are taken (the record's
% 'search derivatives'), and the formulas that use them: every point is x
% moved along one or two real free variables by exactly the step (or twice
% it, next to a bound), every other coordinate kept bit for bit (a signed
% zero too), and integer and fixed variables never moved.

global RECORDED

% tangents and hessian of cost at x through a record of its own, every
% point fun was given in RECORDED
function d = derivatives_of(cost, x, problem)
  global RECORDED
  box = struct("lb", problem.lb, "ub", problem.ub, "types", problem.types, "outputs", 1, "asRow", false, ...
               "errorsAsInvalid", false);
  limits = struct("maxEvaluations", Inf, "maxTime", Inf, "elapsed", 0, "objectiveLimit", -Inf, "progress", [], ...
                  "progressEvery", 0, "progressAtBest", false);
  id = vorlin("search open", @(v) recorded_cost(v, cost), box, limits);
  cleanup = onCleanup(@() vorlin("search discard", id));
  RECORDED = [];
  [d.tangents, d.hessian, state] = vorlin("search derivatives", id, x, cost(x));
  d.count = state.evaluations;
end

% Five variables: 1 central with x(1) = -0, 2 an integer, 3 next to its
% lower bound (forward), 4 fixed, 5 next to its upper bound (backward).
lb = [-1; -3; 0; 0.25; -2];
ub = [1; 3; 1; 0.25; 0.5];
x = [-0; 2; 1e-5; 0.25; 0.5 - 1e-5];
problem = struct("n", 5, "lb", lb, "ub", ub, "types", [-1; 1; -1; -1; -1]);
active = [1; 3; 5];
h = min(eps ^ (1 / 4) * max(abs(x(active)), 1), (ub(active) - lb(active)) / 4);
lo = [-h(1); h(2); -h(3)];       % central, forward, backward
hi = [h(1); 2 * h(2); -2 * h(3)];
% columns: lo and hi of each variable, then the corners of the pairs
% (1, 3), (1, 5), (3, 5): hi/hi, hi/lo, lo/hi, lo/lo
moves = {1, lo(1); 1, hi(1); 3, lo(2); 3, hi(2); 5, lo(3); 5, hi(3)};
pairs = [1 2; 1 3; 2 3];
for p = 1:rows(pairs)
  k = pairs(p, 1);
  l = pairs(p, 2);
  moves(end + 1, :) = {active([k l]), [hi(k); hi(l)]};
  moves(end + 1, :) = {active([k l]), [hi(k); lo(l)]};
  moves(end + 1, :) = {active([k l]), [lo(k); hi(l)]};
  moves(end + 1, :) = {active([k l]), [lo(k); lo(l)]};
end
expected = repmat(x, 1, rows(moves));
for c = 1:rows(moves)
  expected(moves{c, 1}, c) = x(moves{c, 1}) + moves{c, 2};
end

% a quadratic, evaluated column by column, whose derivatives the formulas
% give up to rounding
A = [4 0 1 0 -1; 0 2 0 0 0; 1 0 6 0 2; 0 0 0 1 0; -1 0 2 0 8];
g = [1; 0; -2; 0; 3];
cost = @(X) 0.5 * sum(X .* (A * X), 1) + g' * X;
d = derivatives_of(cost, x, problem);
expect_true(isequal(size(RECORDED), size(expected)) && isequal(num2hex(RECORDED(:)), num2hex(expected(:))), ...
            "the difference points, bit for bit: %s", mat2str(RECORDED, 17));
expect_true(signbit(RECORDED(1, 3)) && signbit(RECORDED(1, 5)), "x(1) = -0 stays -0 where variable 1 does not move");
expect_equal(d.count, rows(moves), "the count of difference points");
want = A * x + g;
expect_true(all(isnan(d.tangents([2 4]))) && all(abs(d.tangents(active) - want(active)) < 1e-6), ...
            "tangents: %s", mat2str(d.tangents', 8));
H = d.hessian;
expect_true(all(isnan(H([2 4], :)(:))) && all(isnan(H(:, [2 4])(:))), "NaN rows and columns for integer and fixed");
expect_true(all(abs(H(active, active)(:) - A(active, active)(:)) < 1e-5), "the Hessian: %s", mat2str(H(active, active), 8));

% A single variable has no pairs; invalid points (Inf) give NaN entries.
one = struct("n", 1, "lb", -1, "ub", 1, "types", -1);
d = derivatives_of(@(X) sum(X .^ 2, 1), 0.5, one);
expect_true(d.count == 2 && abs(d.hessian - 2) < 1e-6 && abs(d.tangents - 1) < 1e-6, "one variable");
d = derivatives_of(@(X) ifelse_answer(X > 0.5, Inf, 0.25), 0.5, one);
expect_true(d.count == 2 && isnan(d.tangents) && isnan(d.hessian), "an invalid difference point gives NaN");
