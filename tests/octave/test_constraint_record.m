% The constraint layer of a constrained record in the real module: its
% messages are the ones the front end's own formatting writes (mat2str of
% the point, size of an N-d array, func2str of nonlcon), c and ceq of any
% numeric or logical class and sparse ones are read as their doubles, and
% x reaches the layer in x0's shape but is kept as a column.
1;  % a script: the functions below are its own

function varargout = short_later (x)
  % two outputs at x(1) = 0, one elsewhere: a list of outputs left short
  varargout{1} = x(1);
  if (x(1) == 0)
    varargout{2} = [];
  end
end

limits = struct ("maxEvaluations", Inf, "maxTime", Inf, "elapsed", 0, "objectiveLimit", -Inf, ...
                 "progress", [], "progressEvery", 0, "progressAtBest", false);
function box = constrained_box (nonlcon, errors_as_invalid, as_row)
  box = struct ("lb", [-2; -2], "ub", [2; 2], "types", [-1; -1], "outputs", 1, "asRow", as_row, ...
                "errorsAsInvalid", errors_as_invalid, ...
                "constraints", struct ("nonlcon", nonlcon, "tolerance", 1e-6));
end

% Each refusal at the point X (its second column, after a first good point):
% the message as the front end writes it.
X = [0, 1 / 3; 0, -1e-7];
shown = mat2str (X(:, 2)', 5);
lead = "vorlin_minimize: option NonlinearConstraints: ";
function [c, ceq] = switching (x, first, later)
  % first = {c, ceq} at x(1) = 0, later = {c, ceq} elsewhere
  if (x(1) == 0)
    [c, ceq] = first{:};
  else
    [c, ceq] = later{:};
  end
end
good = {-1, []};
%   nonlcon, message
refusals = {
  @(x) switching (x, good, {"a", []}),              [lead, "c at x = ", shown, " is a char; [c, ceq] = nonlcon(x) must return numeric c and ceq ([] for none)."]
  @(x) switching (x, good, {-1, {x}}),              [lead, "ceq at x = ", shown, " is a cell; [c, ceq] = nonlcon(x) must return numeric c and ceq ([] for none)."]
  @(x) switching (x, {-ones(4, 1), []}, {-ones(2), []}), [lead, "c at x = ", shown, " is a 2x2 matrix; c and ceq must be vectors ([] for none)."]
  @(x) switching (x, {-ones(3, 1), []}, {-ones(1, 1, 3), []}), [lead, "c at x = ", shown, " is a 1x1x3 matrix; c and ceq must be vectors ([] for none)."]
  @(x) switching (x, good, {-1 + 1i, []}),          [lead, "c at x = ", shown, " is complex; c and ceq must be real."]
  @(x) switching (x, {[-1 -1], []}, {single([-1, NaN]), []}), [lead, "c(2) is NaN at x = ", shown, "; c and ceq must be numbers (Inf in c marks a point far outside)."]
  @(x) switching (x, {-1, [0 0]}, {-1, [0 0 0]}),   [lead, "ceq has 3 elements at x = ", shown, " and had 2 at the first point; their number must not change."]
  @short_later,                                     "vorlin_minimize: option NonlinearConstraints (short_later) gave fewer than two outputs; it must return [c, ceq] (ceq = [] when there are no equalities)."
};
for errors_as_invalid = [false, true]
  for k = 1:rows (refusals)
    id = vorlin ("search open", @(x) sum (x), constrained_box (refusals{k, 1}, errors_as_invalid, false), limits);
    try
      vorlin ("search evaluate", id, X);
      error ("test:unexpected", "refusal %d: no error", k);
    catch err
      expect_equal ({err.identifier, err.message}, {"vorlin:badConstraints", refusals{k, 2}}, ...
                    sprintf ("refusal %d (errorsAsInvalid %d)", k, errors_as_invalid));
    end
    vorlin ("search discard", id);
  end
end
% an anonymous nonlcon with one output, by its text
id = vorlin ("search open", @(x) sum (x), constrained_box (@(x) x(1), false, false), limits);
expect_error_id (@() vorlin ("search evaluate", id, X), "vorlin:badConstraints", ...
                 "option NonlinearConstraints (@(x) x (1)) gave fewer than two outputs");
vorlin ("search discard", id);

% c and ceq of other classes, and sparse ones, count as their doubles; x
% reaches nonlcon as a row (asRow) and is taken as a column.
points = [0.5, 1.5, -1; 0.25, 0, 2];
c_of = @(x) [x(1) ^ 2 + x(2) ^ 2 - 1; x(1) - 1];
ceq_of = @(x) x(2) - 0.25;
%   conversion
forms = {@double, @logical, @single, @int32, @sparse};
reference = [];
for k = 1:numel (forms)
  as = forms{k};
  nonlcon = @(x) deal (as (c_of (x) * (k ~= 2) + (c_of (x) > 0) * (k == 2)), as (ceq_of (x) * (k ~= 2)));
  id = vorlin ("search open", @(x) x(1) - x(2), constrained_box (nonlcon, false, true), limits);
  [f, feasible] = vorlin ("search evaluate", id, points);
  taken = vorlin ("search take", id);
  state = vorlin ("search constraints", id);
  vorlin ("search close", id);
  expected_c = cell2mat (arrayfun (@(j) double (as (c_of (points(:, j)))), 1:3, "UniformOutput", false));
  if (k == 2)
    expected_c = double (cell2mat (arrayfun (@(j) c_of (points(:, j)) > 0, 1:3, "UniformOutput", false)));
  end
  expect_equal (taken.x, points, sprintf ("%s: x as columns", func2str (as)));
  expect_equal (taken.c, expected_c, sprintf ("%s: c as doubles", func2str (as)));
  expect_true (isa (taken.c, "double") && ~issparse (taken.c) && isa (taken.ceq, "double"), ...
               "%s: the values taken are full doubles", func2str (as));
  expect_equal ([state.cCount, state.ceqCount], [2, 1], sprintf ("%s: the sizes", func2str (as)));
  % the rule on the doubles: total sum(max(c, 0)) + sum(|ceq|) weighed by
  % 1 + |f| of the first infeasible point
  fx = points(1, :) - points(2, :);
  total = sum (max (taken.c, 0), 1) + sum (abs (taken.ceq), 1);
  worst = max ([zeros(1, 3); taken.c; abs(taken.ceq)], [], 1);
  first = find (worst > 1e-6, 1);
  expected = fx + (1 + abs (fx(first))) * total;
  expected(worst <= 1e-6) = fx(worst <= 1e-6);
  expect_equal (num2hex (f(:)), num2hex (expected(:)), sprintf ("%s: the search costs bit for bit", func2str (as)));
  expect_equal (feasible, worst <= 1e-6, sprintf ("%s: feasible", func2str (as)));
end
