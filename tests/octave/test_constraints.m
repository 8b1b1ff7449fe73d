% Constraints in MATLAB's form: [c, ceq] = nonlcon(x) as the option
% NonlinearConstraints, feasible where c <= ConstraintTolerance and
% |ceq| <= ConstraintTolerance. The checks of the option and of what
% nonlcon returns, known optima with inequalities, equalities and integers,
% a problem without a feasible point, the cap, the seed, errors of nonlcon,
% and several starts.

global CONS_CALLS
quiet = @(varargin) struct("Display", "off", "Seed", 11, varargin{:});
function [c, ceq] = disc(x)
  % inside the unit disc
  c = sum(x .^ 2) - 1;
  ceq = [];
end
function [c, ceq] = counted_disc(x)
  global CONS_CALLS
  CONS_CALLS(2) = CONS_CALLS(2) + 1;
  [c, ceq] = disc(x);
end
function f = counted_sum(x)
  global CONS_CALLS
  CONS_CALLS(1) = CONS_CALLS(1) + 1;
  f = sum(x);
end
function [f, valid] = half_plane_cost(x)
  % valid (1) where x(1) > -0.5, NaN elsewhere
  f = x(1) + x(2);
  valid = 1;
  if x(1) <= -0.5
    valid = NaN;
  end
end
function c = one_output(x)
  c = x(1);
end
function [c, ceq] = growing(x)
  % one more constraint once x(1) is above 0
  c = x(1) - 1;
  if x(1) > 0
    c = [c; x(2) - 1];
  end
  ceq = [];
end
function [c, ceq] = failing_constraints(x)
  if x(1) > 0.2
    error("test:nonlcon", "failing_constraints: x(1) = %g", x(1));
  end
  c = x(1) - 1;
  ceq = [];
end

% The option's checks, and what nonlcon returns at a point.
%   nonlcon, tolerance, identifier, fragment
bad = {
  42,                               1e-6, "vorlin:badOptionValue",  "option NonlinearConstraints must be a function handle or a function name"
  "no_such_constraint_fn",          1e-6, "vorlin:badOptionValue",  "'no_such_constraint_fn' is not the name of a function"
  @one_output,                      1e-6, "vorlin:badOptionValue",  "declares 1 output(s); it must return two, [c, ceq]"
  @disc,                            -1,   "vorlin:badOptionValue",  "option ConstraintTolerance must be a finite number, 0 or more"
  @disc,                            NaN,  "vorlin:badOptionValue",  "option ConstraintTolerance must be a finite number, 0 or more"
  @(x) deal(x(1) + 1i, []),         1e-6, "vorlin:badConstraints", "is complex; c and ceq must be real"
  @(x) deal([x(1); NaN], []),       1e-6, "vorlin:badConstraints", "c(2) is NaN at x = "
  @(x) deal("a", []),               1e-6, "vorlin:badConstraints", "is a char; [c, ceq] = nonlcon(x) must return numeric c and ceq"
  @(x) deal(eye(2), []),            1e-6, "vorlin:badConstraints", "is a 2x2 matrix; c and ceq must be vectors"
  @(x) deal([], {1}),               1e-6, "vorlin:badConstraints", "is a cell; [c, ceq] = nonlcon(x) must return numeric"
  @(x) deal([], [x(1); NaN]),       1e-6, "vorlin:badConstraints", "ceq(2) is NaN"
  @growing,                         1e-6, "vorlin:badConstraints", "c has 2 elements at x = "
  @(x) x(1),                        1e-6, "vorlin:badConstraints", "gave fewer than two outputs; it must return [c, ceq]"
  "sin",                            1e-6, "vorlin:badConstraints", "gave fewer than two outputs"
};
for k = 1:rows(bad)
  o = quiet("NonlinearConstraints", bad{k, 1}, "ConstraintTolerance", bad{k, 2}, "MaxFunctionEvaluations", 500);
  expect_error_id(@() vorlin_minimize(@(x) sum(x), [0.5 0.5], [-1 -1], [1 1], o), bad{k, 3}, bad{k, 4});
end
% the older name, also in optimset's struct
o = vorlin_options("TolCon", 1e-3);
expect_equal(o.ConstraintTolerance, 1e-3, "TolCon is ConstraintTolerance");
% c >= 0.3 everywhere in the box: feasible within a tolerance of 0.6 only
o = struct("TolCon", 0.6, "MaxFunEvals", 300, "Display", "off");
o.NonlinearConstraints = @(x) deal(2.3 - x(1) ^ 2 - x(2) ^ 2, []);
[x, ~, exitflag] = vorlin_minimize(@(x) sum(x), [0.5 0.5], [-1 -1], [1 1], o);
expect_true(exitflag >= 0 && sum(x .^ 2) >= 1.7, "the older TolCon: exitflag %d at x = %s", exitflag, mat2str(x, 4));

% Known optima: the active constraint is curved, linear, an equality, or
% coupled with an integer variable.
%   fun, x0, lb, ub, nonlcon, integers, x*, f*
optima = {
  @(x) x(1) + x(2),                   [0.5 0.5],  [-2 -2],    [2 2],    @disc, [], -[1 1] / sqrt(2), -sqrt(2)
  @(x) (x(1) - 2) ^ 2 + (x(2) - 1) ^ 2, [0 0],    [-3 -3],    [3 3],    @(x) deal(x(1) + x(2) - 2, []), [], [1.5 0.5], 0.5
  @(x) sum(x .^ 2),                   [1 1 1],    -[2 2 2],   [2 2 2],  @(x) deal([], x(1) + 2 * x(2) + 3 * x(3) - 1), [], [1 2 3] / 14, 1 / 14
  @(x) (x(1) - 0.3) ^ 2 + x(2),       [0 2],      [-3 0],     [3 3],    @(x) deal(1 - x(1) * x(2), []), 1, [1 1], 1.49
};
for k = 1:rows(optima)
  [fun, x0, lb, ub, nonlcon, integers, xstar, fstar] = optima{k, :};
  o = quiet("NonlinearConstraints", nonlcon, "IntegerVariables", integers, "MaxFunctionEvaluations", 3000);
  [x, fval, exitflag, output] = vorlin_minimize(fun, x0, lb, ub, o);
  expect_true(exitflag >= 0 && abs(fval - fstar) < 1e-6 && norm(x - xstar) < 1e-3, ...
              "optimum %d: exitflag %d, fval %.10g (f* %.10g), x = %s", k, exitflag, fval, fstar, mat2str(x, 6));
  expect_true(output.constrviolation <= 1e-6, "optimum %d: constrviolation %g", k, output.constrviolation);
  [c, ceq] = nonlcon(x);
  expect_equal(output.constrviolation, max([0; c(:); abs(ceq(:))]), sprintf("optimum %d: constrviolation at x", k));
  expect_equal(size(x), size(x0), sprintf("optimum %d: the shape of x0", k));
end

% No feasible point: the least infeasible point, exitflag -2, its violation.
[x, fval, exitflag, output] = vorlin_minimize(@(x) x(1) - x(2), [0.5 -0.5], [-1 -1], [1 1], ...
                                              quiet("NonlinearConstraints", @(x) deal(sum(x .^ 2) + 0.5, []), ...
                                                    "MaxFunctionEvaluations", 2000));
expect_equal(exitflag, -2, "no feasible point: exitflag");
expect_true(norm(x) < 1e-3 && abs(output.constrviolation - 0.5 - sum(x .^ 2)) < 1e-15, ...
            "no feasible point: the least infeasible x = %s, violation %g", mat2str(x, 4), output.constrviolation);
expect_equal(fval, x(1) - x(2), "no feasible point: fval is the cost at x");
expect_mentions(output.message, {"No feasible point was found", "least infeasible", "above ConstraintTolerance"});
% an equality that the box excludes
[x, ~, exitflag, output] = vorlin_minimize(@(x) sum(x), [0 0], [-1 -1], [1 1], ...
                                           quiet("NonlinearConstraints", @(x) deal([], x(1) + x(2) - 3), ...
                                                 "MaxFunctionEvaluations", 1000));
expect_true(exitflag == -2 && abs(output.constrviolation - 1) < 1e-6 && norm(x - [1 1]) < 1e-3, ...
            "an equality outside the box: exitflag %d, x = %s, violation %g", exitflag, mat2str(x, 4), ...
            output.constrviolation);

% fun and nonlcon once per point, the pair one evaluation; the cap holds
% with integers, with a fun that says [cost, valid], and on several starts.
%   options, cap
caps = {
  quiet("NonlinearConstraints", @counted_disc), 137
  quiet("NonlinearConstraints", @counted_disc, "IntegerVariables", 1), 401
  quiet("NonlinearConstraints", "counted_disc", "MaxStallRuns", Inf), 2500
  quiet("NonlinearConstraints", @counted_disc, "Starts", 3), 900
};
for k = 1:rows(caps)
  CONS_CALLS = [0 0];
  o = caps{k, 1};
  o.MaxFunctionEvaluations = caps{k, 2};
  [x, fval, exitflag, output] = vorlin_minimize(@counted_sum, [0 1 0], [-3 -3 -3], [3 3 3], o);
  % each start has the cap of the call
  each = output.funcCount;
  if isfield(output, "starts")
    each = [output.starts.funcCount];
  end
  expect_true(all(each <= caps{k, 2}) && isequal(CONS_CALLS, [1 1] * output.funcCount), ...
              "cap %d: funcCount %s, calls of fun and nonlcon %s", k, mat2str(each), mat2str(CONS_CALLS));
  expect_true(sum(x .^ 2) <= 1 + 1e-6 && abs(fval - sum(x)) < 1e-12, "cap %d: x feasible, fval its cost", k);
end
expect_true(isfield(output, "starts") && all(arrayfun(@(s) isfield(s.output, "constrviolation"), output.starts)), ...
            "every start is a constrained search");
% the form [cost, valid]: an invalid point is infeasible too (valid NaN
% reads as false, as without constraints)
[x, fval] = vorlin_minimize(@half_plane_cost, [0.5 0.5], [-2 -2], [2 2], ...
                            quiet("NonlinearConstraints", @disc, "FunctionOutputs", 2, "MaxFunctionEvaluations", 3000));
expect_true(x(1) >= -0.5 && sum(x .^ 2) <= 1 + 1e-6 && abs(fval - (-0.5 - sqrt(0.75))) < 1e-3, "valid and nonlcon: x = %s, fval %.10g", ...
            mat2str(x, 6), fval);

% The same Seed repeats a constrained run bit for bit.
o = quiet("NonlinearConstraints", @(x) deal([x(1) ^ 2 - x(2); x(2) - 1.5], []), "IntegerVariables", 2, ...
          "MaxFunctionEvaluations", 1500);
[x1, f1, e1, out1] = vorlin_minimize(@(x) cos(3 * x(1)) + x(2), [0.4 1], [-2 -2], [2 2], o);
[x2, f2, e2, out2] = vorlin_minimize(@(x) cos(3 * x(1)) + x(2), [0.4 1], [-2 -2], [2 2], o);
expect_equal(num2hex([x1, f1, e1, out1.funcCount, out1.constrviolation]), ...
             num2hex([x2, f2, e2, out2.funcCount, out2.constrviolation]), "the same seed, the same run");

% An error of nonlcon reaches the caller as raised, and the call's record
% is freed; with FunctionErrors 'invalid' it marks the point invalid.
probe = vorlin("search open", @(x) x(1), struct("lb", 0, "ub", 1, "types", -1, "outputs", 1, "asRow", false, ...
                                              "errorsAsInvalid", false), ...
               struct("maxEvaluations", 1, "maxTime", Inf, "elapsed", 0, "objectiveLimit", -Inf, "progress", [], ...
                      "progressEvery", 0, "progressAtBest", false));
vorlin("search discard", probe);
expect_error_id(@() vorlin_minimize(@(x) sum(x), [0.5 0.5], [-1 -1], [1 1], ...
                                    quiet("NonlinearConstraints", @failing_constraints)), ...
                "test:nonlcon", "failing_constraints: x(1) = ");
expect_vorlin_error(@() vorlin("search state", probe + 1), ...
                    sprintf("Error: 'search state': there is no search record %d.", probe + 1));
[x, fval, exitflag, output] = vorlin_minimize(@(x) -x(1), [0.5 0.5], [-1 -1], [1 1], ...
                                              quiet("NonlinearConstraints", @failing_constraints, ...
                                                    "FunctionErrors", "invalid", "MaxFunctionEvaluations", 2000));
expect_true(output.funcErrors > 0 && abs(x(1) - 0.2) < 1e-2 && fval == -x(1), ...
            "'invalid': x = %s, funcErrors %d", mat2str(x, 8), output.funcErrors);
