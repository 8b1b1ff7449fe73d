% A cost function that hands back fewer outputs than it is asked for
% without an error of its own (a varargout left short): the host then leaves
% the missing output empty. The module must end the call with an error, not
% read the missing output, and stay usable.

x0 = [0.9; -0.6];
lower = [-1; -1];
upper = [1; 1];
types = [-1; -1];
descriptors_before = open_descriptors();

for mode = [0 1]
  vorlin("set", "test_in_cost_func", mode);
  failed = false;
  try
    vorlin("minimize", "short_varargout_cost", x0, lower, upper, types);
  catch err
    failed = true;
    printf("mode %d: %s\n", mode, err.message);
  end
  expect_true(failed, "a cost function without a validity flag output did not fail in mode %d", mode);
  expect_equal(open_descriptors(), descriptors_before, sprintf("open files after the failure in mode %d", mode));
end

vorlin("set", "test_in_cost_func", 0);
[cost, x, ~, ~, status] = vorlin("minimize", "bowl_cost", x0, lower, upper, types);
expect_true(any(status(1) == [0 1 2 3]), "the run after the failures ended with status %d", status(1));
expect_equal(cost, bowl_cost(x), "the best cost is the cost at the best point");
