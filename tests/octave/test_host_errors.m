% An error raised by the host inside a cost evaluation (a wrong number of
% outputs, an unknown function, an error of the cost function itself) ends
% the minimize call with the host's own message, and an output that is not a
% number ends it with the module's message naming the output, in both ways
% of calling the cost function; either way the call leaves the module as it was: no file left open, no
% change of the options, and the next run an ordinary one.

global FAULTY
x0 = [0.9; -0.6];
lower = [-1; -1];
upper = [1; 1];
types = [-1; -1];
% The seed advances with every draw of a run, so the options are compared
% from the second line on.
options_text = @() regexprep(evalc("vorlin('set')"), "^[^\n]*\n", "");
options_before = options_text();
descriptors_before = open_descriptors();

%   test_in_cost_func, cost function, failing call, expected message
failures = {
  0, "single_output_cost",   0,  "single_output_cost: function called with too many outputs"
  1, "bowl_cost",            0,  "bowl_cost: function called with too many inputs"
  0, "no_such_cost_function", 0, "feval: function 'no_such_cost_function' not found"
  0, "empty_cost",           0,  "vorlin: Error: The cost function 'empty_cost' returned an empty array as output 1."
  0, "cell_flag_cost",       0,  "vorlin: Error: The cost function 'cell_flag_cost' returned a cell array as output 2."
  0, "faulty_cost",          1,  "faulty_cost: planned failure at call 1"
  0, "faulty_cost",          6,  "faulty_cost: planned failure at call 6"
  0, "faulty_cost",          300, "faulty_cost: planned failure at call 300"
  1, "faulty_deciding_cost", 3,  "faulty_cost: planned failure at call 3"
  1, "faulty_deciding_cost", 200, "faulty_cost: planned failure at call 200"
};
for k = 1:rows(failures)
  [mode, cost_function, fail_at, expected] = failures{k, :};
  vorlin("set", "test_in_cost_func", mode);
  FAULTY = struct("calls", 0, "fail_at", fail_at);
  try
    vorlin("minimize", cost_function, x0, lower, upper, types);
    error("the run of %s did not fail", cost_function);
  catch err
    expect_equal(err.message, expected, sprintf("the message of %s in mode %d", cost_function, mode));
    if fail_at > 0
      expect_equal(err.identifier, "faulty_cost:planned", "the identifier of the cost function's error");
    end
  end
  vorlin("set", "test_in_cost_func", 0);
  expect_equal(options_text(), options_before, sprintf("the options after the failure of %s", cost_function));
  expect_equal(open_descriptors(), descriptors_before, sprintf("open files after the failure of %s", cost_function));
end

% The next run is ordinary: it appends with the next open count, and it is
% not taken for a nested run.
before = file_text("qox.log");
[cost, x, ~, ~, status] = vorlin("minimize", "bowl_cost", x0, lower, upper, types);
expect_true(any(status(1) == [0 1 2 3]), "the run after the failures ended with status %d", status(1));
expect_equal(cost, bowl_cost(x), "the best cost is the cost at the best point");
after = file_text("qox.log");
count_line = sprintf("\n\n\t\t number_qox_open = %d\n", rows(failures) + 1);
expect_true(strncmp(after(numel(before) + 1:end), count_line, numel(count_line)), ...
            "the run after the failures does not begin with the open count %d", rows(failures) + 1);
expect_true(isempty(strfind(after, "recursive_qox_open")), "a run after the failures counted as nested");
expect_equal(open_descriptors(), descriptors_before, "open files after the last run");
