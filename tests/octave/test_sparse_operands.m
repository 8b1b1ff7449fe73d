% A sparse column is a double array whose data holds only its non-zero
% elements, so reading n values from it reads past its end. "minimize" must
% refuse a sparse operand 2 to 5 as it refuses any other operand that is not
% a full real column, and then go on as usual.

global COUNTING_COST_CALLS COUNTING_COST_NARGIN
x0 = [0; 0.5; 0];
lower = [-1; 0; -1];
upper = [1; 1; 1];
types = [-1; -1; -1];
column_message = "Error: The second through fifth operands must be columns vectors of the same size.";

cases = {
  @() vorlin("minimize", "counting_cost", sparse(x0), lower, upper, types)
  @() vorlin("minimize", "counting_cost", x0, sparse(lower), upper, types)
  @() vorlin("minimize", "counting_cost", x0, lower, sparse(upper), types)
  @() vorlin("minimize", "counting_cost", x0, lower, upper, sparse(types))
};
for k = 1:numel(cases)
  COUNTING_COST_CALLS = 0;
  COUNTING_COST_NARGIN = [];
  expect_vorlin_error(cases{k}, column_message);
  expect_equal(COUNTING_COST_CALLS, 0, sprintf("evaluations with sparse operand %d", k + 1));
end

% Full operands with the same values run as usual and start where asked.
vorlin("set", "user_initial_parameters", 1);
vorlin("set", "limit_generated", 1);
COUNTING_COST_CALLS = 0;
[~, ~, ~, ~, status] = vorlin("minimize", "counting_cost", full(x0), full(lower), full(upper), full(types));
expect_true(any(status(1) == [0 1 2 3]), "the run with full operands ended with status %d", status(1));
trace = file_text("qox.log");
expect_true(! isempty(strfind(trace, " 1        0            \t\t 1            \t 0.5          -1     \n")), ...
            "the parameter table does not show the initial value 0.5 of parameter 1");
