% A cost function that hands back fewer outputs than it is asked for
% without an error of its own (a varargout left short): the host then leaves
% the missing output empty. The module must end the call with an error, not
% read the missing output, and stay usable.

x0 = [0.9; -0.6];
lower = [-1; -1];
upper = [1; 1];
types = [-1; -1];
descriptors_before = open_descriptors();

global SHORT_VARARGOUT_COUNT
%  test_in_cost_func, outputs handed back, first output missing
cases = [0 1 2
         1 1 2
         1 2 3];
for k = 1:rows(cases)
  vorlin("set", "test_in_cost_func", cases(k, 1));
  SHORT_VARARGOUT_COUNT = cases(k, 2);
  expect_vorlin_error(@() vorlin("minimize", "short_varargout_cost", x0, lower, upper, types), ...
                      sprintf("Error: The cost function 'short_varargout_cost' left output %d undefined.", cases(k, 3)));
  expect_equal(open_descriptors(), descriptors_before, sprintf("open files after case %d", k));
end

vorlin("set", "test_in_cost_func", 0);
[cost, x, ~, ~, status] = vorlin("minimize", "bowl_cost", x0, lower, upper, types);
expect_true(any(status(1) == [0 1 2 3]), "the run after the failures ended with status %d", status(1));
expect_equal(cost, bowl_cost(x), "the best cost is the cost at the best point");
