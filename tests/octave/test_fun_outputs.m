% How many outputs vorlin_minimize asks fun for: told from fun itself
% without calling it (a closure around a [cost, valid] function keeps the
% flag), stated by the option FunctionOutputs, or told by fun at its first
% evaluation where nothing else can tell; and the functions that cannot be
% called as fun(x), refused before any evaluation.

global FRONT_CALLS
multistart_private_path();  % resolve_fun
data = struct("floor", 0.5);
g = @spring_valid;
inner = @(y) spring_valid(y, data);
table = [1 2 3];
sub = front_end_handles(0.25);
local = local_closures(data);
% one text, two closures: h captured as a [cost, valid] function, then as a
% cost only
h = @(y) spring_valid(y, data);
two_by_h = @(x) h(x);
h = @counting_front_cost;
one_by_h = @(x) h(x);

% fun, FunctionOutputs, outputs asked for, undecided (fun must be asked)
told = {
  @(x) spring_valid(x, data),            "auto", 2, false
  "counting_front_cost",                 "auto", 1, false
  @counting_front_cost,                  "auto", 1, false
  @pair_validity_cost,                   "auto", 2, false
  sub.subfunction,                       "auto", 2, false
  sub.nested,                            "auto", 1, false
  @(x) spring_valid(x, data) + 1,        "auto", 1, false
  @(x) spring_valid(x', data),           "auto", 2, false
  @(x) spring_valid(x, struct("floor", ")")), "auto", 2, false
  @(x) g(x, data),                       "auto", 2, false
  @(x) inner(x),                         "auto", 2, false
  two_by_h,                              "auto", 2, false
  one_by_h,                              "auto", 1, false
  @(x) counting_front_cost(x),           "auto", 1, false
  @(x) table(x),                         "auto", 1, false
  @(x) x(1),                             "auto", 1, false
  @(x) norm(x),                          "auto", 1, false
  @(x) max(x),                           "auto", 1, false
  @sin,                                  "auto", 1, false
  @(varargin) 1,                         "auto", 1, false
  @(x) wrapping_cost(x, inner),          "auto", 1, true
  local.pair,                            "auto", 1, true
  local.single,                          "auto", 1, true
  local.pair,                            2,      2, false
  @(x) sum(x),                           2,      2, false
  @(x) spring_valid(x, data),            1,      1, false
};
% (twice over, backwards the second time, then each case right after an
% expression: what is kept of the closures seen before never stands for
% another one)
order = [1:rows(told), rows(told):-1:1, reshape([1:rows(told); repmat(7, 1, rows(told))], 1, [])];
for k = order
  [fun, stated, outputs, undecided] = told{k, :};
  [handle, got, open] = resolve_fun(fun, "t", stated);
  what = sprintf("case %d (%s)", k, disp(fun)(1:end - 1));
  expect_true(isa(handle, "function_handle"), "%s: no handle back", what);
  expect_equal([got, open], [outputs, undecided], [what ": outputs asked for, undecided"]);
end

% Functions that cannot be called as fun(x): refused before any evaluation.
ran_file = fullfile(pwd, "fun_string_ran");
%   fun, fragment
refused = {
  @() counting_front_cost(0),                    "takes no input; it is called as fun(x)"
  @(x, y) counting_front_cost(x),                "takes 2 inputs, but it is called with x alone"
  @(x, y, varargin) counting_front_cost(x),      "takes 2 inputs"
  @no_output_cost,                               "fun (no_output_cost) returns no output"
  @(x) no_output_cost(x),                        "returns no output"
  sprintf("@(x) system('touch %s')", ran_file),  "fun is a string that is not a function name"
  "sin(1)",                                      "not a function name"
  "file_text.m",                                 "not a function name"
  "no_such_cost_function_here",                  "no function named 'no_such_cost_function_here' is on the path"
  {@counting_front_cost},                        "fun must be a function handle or the name of a function; it is a cell"
};
x0 = [0.9 0.9];
lb = [0 0];
ub = [1 1];
for k = 1:rows(refused)
  FRONT_CALLS = 0;
  expect_error_id(@() vorlin_minimize(refused{k, 1}, x0, lb, ub, struct("Display", "off")), "vorlin:badFun", ...
                  refused{k, 2});
  expect_equal(FRONT_CALLS, 0, sprintf("evaluations before the refusal of case %d", k));
end
expect_true(! exist(ran_file, "file"), "a string given as fun was run");

% A named function may declare further inputs that it treats as optional:
% nargin cannot tell those from required ones, so it is called as fun(x),
% by handle and by name, and any error of its own reaches the caller as
% fun raised it.
for fun = {@optional_scale_cost, "optional_scale_cost"}
  [x, fval] = vorlin_minimize(fun{1}, x0, lb, ub, struct("Display", "off", "MaxFunctionEvaluations", 300));
  expect_true(fval < 1e-3, sprintf("a named fun with an optional input (%s): fval %g", class(fun{1}), fval));
end
expect_error_id(@() vorlin_minimize(@spring_valid, x0, lb, ub, struct("Display", "off")), ...
                "Octave:undefined-function", "'data' undefined");

% The closure keeps the flag: the lowest valid cost lies on the edge
% sum(x) = 0.5, not at the infeasible corner [0 0].
for fun = {@(x) spring_valid(x, data), @(x) g(x, data), @(x) inner(x)}
  [x, fval, exitflag] = vorlin_minimize(fun{1}, x0, lb, ub, struct("Display", "off", "MaxFunctionEvaluations", 2000));
  expect_true(sum(x) >= 0.5 && fval < 0.51, "%s: x = [%g %g], fval %g", func2str(fun{1}), x, fval);
end

% Where nothing else tells, fun is asked for [cost, valid] at its first
% evaluation. Two outputs back: the flag is kept from then on. A function
% with one output fails that call without running ("called with too many
% outputs"); the same point is asked for the cost only, and that call is
% the evaluation. Every call of fun is counted in funcCount.
opts = struct("Display", "off", "MaxFunctionEvaluations", 600, "Hessian", "off", "Seed", 3);
%   fun, the flag is kept, the lowest point of its cost alone
undecided = {
  local.pair,                                  true,  [0 0]
  local.single,                                false, [0 0]
  @(x) wrapping_cost(x, inner),                true,  [0 0]
  @(x) wrapping_cost(x, @counting_front_cost), false, [0.25 0.25]
};
for k = 1:rows(undecided)
  [fun, flagged, lowest] = undecided{k, :};
  FRONT_CALLS = 0;
  [x, fval, exitflag, output] = vorlin_minimize(fun, x0, lb, ub, opts);
  expect_equal(output.funcCount, FRONT_CALLS, sprintf("undecided %d: every call of fun counted", k));
  if (flagged)
    % the lowest valid cost lies on the edge sum(x) = 0.5
    expect_true(sum(x) >= 0.5 - 1e-12 && fval < 0.52, "undecided %d: the flag kept: x = [%g %g]", k, x);
  else
    expect_true(norm(x - lowest) < 0.01, "undecided %d: cost only: x = [%g %g]", k, x);
  end
end
% The first evaluation is an evaluation like any other: the same search as
% with FunctionOutputs stated.
[x1, f1, ~, o1] = vorlin_minimize(local.single, x0, lb, ub, opts);
[x2, f2, ~, o2] = vorlin_minimize(local.single, x0, lb, ub, setfield(opts, "FunctionOutputs", 1));
expect_equal(num2hex([x1, f1, o1.funcCount]), num2hex([x2, f2, o2.funcCount]), "decided at the first evaluation");

% A "too many outputs" error from deeper inside fun: the call for the cost
% only raises it again, so nothing is hidden.
expect_error_id(@() vorlin_minimize(@inner_too_many_cost, x0, lb, ub, opts), "Octave:invalid-fun-call", ...
                "counting_front_cost: function called with too many outputs");
% fun's own error at its first evaluation ends the call as fun raised it;
% with FunctionErrors 'invalid' it is an invalid point, and the next
% evaluation decides.
FRONT_CALLS = 0;
expect_error_id(@() vorlin_minimize(local.failing, x0, lb, ub, opts), "local:failed", "the local cost failed");
expect_equal(FRONT_CALLS, 1, "one call of a fun that fails");
[~, fval, exitflag, output] = vorlin_minimize(local.failing, x0, lb, ub, setfield(opts, "FunctionErrors", "invalid"));
expect_true(isnan(fval) && exitflag == -2 && output.funcErrors == output.funcCount, ...
            "a fun that always fails: exitflag %d, %d errors in %d evaluations", exitflag, output.funcErrors, ...
            output.funcCount);
% A cost that is not a real scalar is refused as any evaluation refuses it.
expect_error_id(@() vorlin_minimize(@(x) wrapping_cost(x, @(y) deal([1 2], true)), x0, lb, ub, opts), ...
                "vorlin:funOutput", "instead of a scalar as its cost");
