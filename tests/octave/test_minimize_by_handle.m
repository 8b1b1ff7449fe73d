% "minimize" takes a function handle where it takes a name: the handle is
% called through feval with the same arguments, so every output and every
% trace byte equal those of the named function's run, in both bridge modes
% and with extra operands. Any other operand keeps its message.

global DECIDING
x0 = [0.9; -0.6; 2];
lower = [-1; -1; -3];
upper = [1; 1; 3];
types = [-1; -1; 1];
centre = 0.3;
modes = {
  % name                 handle                                      test_in_cost_func   extra operands
  "bowl_cost",           @bowl_cost,                                 0,                  {}
  "shifted_bowl_cost",   @shifted_bowl_cost,                         0,                  {0.3, 2}
  "shifted_bowl_cost",   @(x, c, w) shifted_bowl_cost(x, c, w),      0,                  {0.3, 2}
  "deciding_cost",       @deciding_cost,                             1,                  {}
};
for k = 1:rows(modes)
  results = cell(1, 2);
  traces = cell(1, 2);
  funs = {modes{k, 1}, modes{k, 2}};
  for form = 1:2
    DECIDING = struct("offset", 0, "policy", "metropolis", "pending", 0, "critical", [], "pending_cost", [], ...
                      "pending_accept", [], "flags", [], "all_critical", [], "hook", []);
    vorlin("reset");
    vorlin("set", "test_in_cost_func", modes{k, 3});
    vorlin("set", "rand_seed", 1717);
    % One file name in a folder of each form's own; the count line that
    % begins every later run's part is left out of the comparison.
    folder = sprintf("form_%d_%d", k, form);
    mkdir(folder);
    vorlin("set", "qox_out_file", fullfile(folder, "run.log"));
    [c, x, t, curv, s] = vorlin("minimize", funs{form}, x0, lower, upper, types, modes{k, 4}{:});
    results{form} = num2hex([c; x; t; curv(:); s; DECIDING.pending]);
    parts = trace_parts(strrep(file_text(fullfile(folder, "run.log")), folder, "FOLDER"));
    traces{form} = parts{end};
  end
  expect_equal(results{2}, results{1}, sprintf("the outputs by handle and by name, case %d", k));
  expect_equal(traces{2}, traces{1}, sprintf("the trace by handle and by name, case %d", k));
end
vorlin("reset");

% Operands that are neither a name nor a handle keep their message.
for operand = {42, {"bowl_cost"}, struct("f", 1), true, int8(3)}
  expect_vorlin_error(@() vorlin("minimize", operand{1}, x0, lower, upper, types), ...
                      "Error: The first operand must be the name of the cost function");
end
% A handle whose function leaves an output undefined is reported by its
% text, not read; so is an anonymous one.
global SHORT_VARARGOUT_COUNT
SHORT_VARARGOUT_COUNT = 1;
expect_vorlin_error(@() vorlin("minimize", @short_varargout_cost, x0, lower, upper, types), ...
                    "Error: The cost function 'short_varargout_cost' left output 2 undefined.");
expect_vorlin_error(@() vorlin("minimize", @(x) short_varargout_cost(x), x0, lower, upper, types), ...
                    "Error: The cost function '@(x) short_varargout_cost (x)' left output 2 undefined.");
