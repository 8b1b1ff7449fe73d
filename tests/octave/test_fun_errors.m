% Errors raised by fun in vorlin_minimize: with FunctionErrors 'error' (the
% default) the first one ends the call as fun raised it; with 'invalid'
% each one is an evaluation of an invalid point, counted in funcCount and
% in funcErrors, and the search goes on. vorlin's own errors and those of
% a call asking fun for more outputs than it has end the call either way.

quiet = struct("Display", "off", "Seed", 5);
global FRONT_CALLS
function cost = failing_right(x)
  % a bowl at (0.3, 0.3) that fails where x(1) > 0.5
  global FRONT_CALLS
  FRONT_CALLS = FRONT_CALLS + 1;
  if x(1) > 0.5
    error("test:failed", "failing_right: x(1) = %g is too large", x(1));
  end
  cost = sum((x - 0.3) .^ 2);
end

% 'error': the first failure ends the call with fun's own error.
FRONT_CALLS = 0;
expect_error_id(@() vorlin_minimize(@failing_right, [0.9 0.9], [-1 -1], [1 1], quiet), "test:failed", ...
                "failing_right: x(1) = ");

% 'invalid': the failures are invalid points; the search finds the bowl's
% lowest point from a start where fun fails, and every call is counted.
FRONT_CALLS = 0;
opts = setfield(quiet, "FunctionErrors", "invalid");
[x, fval, exitflag, output] = vorlin_minimize(@failing_right, [0.9 0.9], [-1 -1], [1 1], opts);
expect_true(exitflag == 0 && norm(x - 0.3) < 1e-4 && fval < 1e-8, "'invalid': exitflag %d, x = [%g %g]", exitflag, x);
expect_equal(output.funcCount, FRONT_CALLS, "'invalid': every call counted");
expect_true(output.funcErrors > 0 && output.funcErrors < output.funcCount, "'invalid': funcErrors %d of %d", ...
            output.funcErrors, output.funcCount);
% The same result as a fun that marks those points invalid itself.
[x2, fval2, ~, output2] = vorlin_minimize(@(x) deal(sum((x - 0.3) .^ 2), x(1) <= 0.5), [0.9 0.9], [-1 -1], [1 1], ...
                                          setfield(quiet, "FunctionOutputs", 2));
expect_equal(num2hex([x, fval, output.funcCount]), num2hex([x2, fval2, output2.funcCount]), ...
             "an error taken as invalid is an invalid point");
expect_equal(output2.funcErrors, 0, "funcErrors without errors");
% Every point fails: no feasible point, every call counted.
[x, fval, exitflag, output] = vorlin_minimize(@(x) error("test:always", "never"), [0.5 0.5], [-1 -1], [1 1], ...
                                              setfield(setfield(opts, "MaxFunctionEvaluations", 300), "FunctionOutputs", 1));
expect_true(exitflag == -2 && isnan(fval) && output.funcErrors == output.funcCount && output.funcCount > 0, ...
            "fun that always fails: exitflag %d, %d errors in %d evaluations", exitflag, output.funcErrors, ...
            output.funcCount);

% Errors that end the call even with 'invalid': vorlin's own (a nested
% vorlin_minimize given a bad fun) and a call for more outputs than fun has.
nested = @(x) vorlin_minimize(@() 1, x, [-1 -1], [1 1]) * 0 + sum(x .^ 2);
expect_error_id(@() vorlin_minimize(nested, [0.5 0.5], [-1 -1], [1 1], opts), "vorlin:badFun", "takes no input");
FRONT_CALLS = 0;
expect_error_id(@() vorlin_minimize(@counting_front_cost, [0.5 0.5], [-1 -1], [1 1], ...
                                    setfield(opts, "FunctionOutputs", 2)), ...
                "Octave:invalid-fun-call", "counting_front_cost: function called with too many outputs");
expect_equal(FRONT_CALLS, 0, "the call for two outputs failed before fun ran");
