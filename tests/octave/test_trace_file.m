% The trace file: the first run of a loaded module creates or truncates it,
% every later run appends to it and begins its part with the open count;
% "STDOUT" writes to the process's standard output; a name that cannot be
% opened ends the run with an error before any cost evaluation.

global COUNTING_COST_CALLS COUNTING_COST_NARGIN
x0 = [0.9; -0.6];
lower = [-1; -1];
upper = [1; 1];
types = [-1; -1];
minimize = @(cost) vorlin("minimize", cost, x0, lower, upper, types);

% A file left over from an earlier session is truncated by the first run.
fid = fopen("qox.log", "w");
fprintf(fid, "left over from an earlier session\n");
fclose(fid);
minimize("bowl_cost");
first = file_text("qox.log");
expect_true(isempty(strfind(first, "left over")), "the first run did not truncate the trace file");
expect_true(strncmp(first, "\t\t", 2), "the trace does not begin with the configuration report");
expect_true(isempty(strfind(first, "number_qox_open")), "the first run wrote an open count");
expect_true(! isempty(strfind(first, "QOX_OUT = qox.log\n")), "the configuration report names the trace file");

% The second run appends.
minimize("bowl_cost");
second = file_text("qox.log");
expect_true(strncmp(second, first, numel(first)), "the second run changed the first run's trace");
count_line = "\n\n\t\t number_qox_open = 2\n";
expect_true(strncmp(second(numel(first) + 1:end), count_line, numel(count_line)), ...
            "the second run's part does not begin with the open count 2");

% A new name: the file is created, and the count goes on.
vorlin("set", "qox_out_file", "other.log");
minimize("bowl_cost");
other = file_text("other.log");
count_line = "\n\n\t\t number_qox_open = 3\n";
expect_true(strncmp(other, count_line, numel(count_line)), "the third run's part does not begin with the open count 3");
expect_true(! isempty(strfind(other, "QOX_OUT = other.log\n")), "the configuration report names other.log");
expect_equal(file_text("qox.log"), second, "qox.log after a run into other.log");

% Names that cannot be opened end the run with an error that names the file
% and the reason, before the first cost evaluation; the name stays, and the
% next run into a good name is an ordinary one.
%   name,                       reason
unopenable = {
  "missing_folder/trace.log",  "No such file or directory"
  ".",                         "Is a directory"
};
for k = 1:rows(unopenable)
  [name, reason] = unopenable{k, :};
  vorlin("set", "qox_out_file", name);
  COUNTING_COST_CALLS = 0;
  COUNTING_COST_NARGIN = [];
  expect_vorlin_error(@() minimize("counting_cost"), ...
                      sprintf("Error: The trace file '%s' cannot be opened: %s.", name, reason));
  expect_equal(COUNTING_COST_CALLS, 0, sprintf("evaluations of a run whose trace '%s' cannot be opened", name));
  expect_equal(evalc("vorlin('set', 'qox_out_file')"), sprintf("  qox_out_file = '%s'\n", name), "the name after the failure");
end
vorlin("set", "qox_out_file", "after.log");
[~, ~, ~, ~, status] = minimize("bowl_cost");
expect_true(any(status(1) == [0 1 2 3]), "the run after unopenable traces ended with status %d", status(1));
after = file_text("after.log");
expect_true(! isempty(strfind(after, "final_cost = best_generated_state->cost = ")), "the run after the failures wrote a full trace");
expect_true(isempty(strfind(after, "recursive_qox_open")), "the run after the failures counts as nested");

% Clearing the module unloads it: the reloaded module starts from the
% defaults, and its first run truncates the trace file again.
clear vorlin
expect_equal(evalc("vorlin('set', 'qox_out_file')"), "  qox_out_file = 'qox.log'\n", "the trace file name after a reload");
minimize("bowl_cost");
reloaded = file_text("qox.log");
expect_true(isempty(strfind(reloaded, "number_qox_open")), "the first run after a reload wrote an open count");
expect_true(numel(reloaded) < numel(second) && strncmp(reloaded, "\t\t", 2), ...
            "the first run after a reload did not truncate the trace file");

% "STDOUT" is the process's standard output, which stays open for later runs
% and for Octave itself; the name is case-sensitive, so "stdout" is a file.
[status, output] = run_fresh_octave({
  "vorlin('set', 'qox_out_file', 'STDOUT');"
  "vorlin('minimize', 'bowl_cost', [0.9; -0.6], [-1; -1], [1; 1], [-1; -1]);"
  "vorlin('minimize', 'bowl_cost', [0.9; -0.6], [-1; -1], [1; 1], [-1; -1]);"
  "vorlin('set', 'qox_out_file', 'stdout');"
  "vorlin('minimize', 'bowl_cost', [0.9; -0.6], [-1; -1], [1; 1], [-1; -1]);"
  "disp('standard output still open');"});
expect_equal(status, 0, "the exit status of the process writing to STDOUT");
expect_equal(numel(strfind(output, "QOX_OUT = STDOUT\n")), 2, "configuration reports on standard output");
expect_equal(numel(strfind(output, "\n\n\t\t number_qox_open = 2\n")), 1, "the open count of the second run on standard output");
expect_true(! isempty(strfind(output, "standard output still open")), "standard output was closed by a run");
expect_true(! exist("STDOUT", "file"), "a file named STDOUT was created");
stdout_file = file_text("stdout");
expect_true(! isempty(strfind(stdout_file, "QOX_OUT = stdout\n")), "the file named stdout");
expect_true(isempty(strfind(output, "QOX_OUT = stdout\n")), "the run into the file stdout wrote to standard output");

% A nested run into a file of its own: the first nested run of the loaded
% module creates or truncates that file and writes no count line; from then
% on every run, the enclosing ones too, appends and begins its part with the
% nested count.
[status, output] = run_fresh_octave({
  "global OTHER_FILE_NESTING"
  "fid = fopen('inner.log', 'w'); fprintf(fid, 'left over from an earlier session\\n'); fclose(fid);"
  "x0 = [0.9; -0.6]; lower = [-1; -1]; upper = [1; 1]; types = [-1; -1];"
  "OTHER_FILE_NESTING = struct('calls', 0, 'at', 10, 'file', 'inner.log');"
  "vorlin('minimize', 'other_file_nesting_cost', x0, lower, upper, types);"
  "first_inner = file_text('inner.log'); first_outer = file_text('qox.log');"
  "OTHER_FILE_NESTING.calls = 0;"
  "vorlin('minimize', 'other_file_nesting_cost', x0, lower, upper, types);"
  "second_inner = file_text('inner.log'); second_outer = file_text('qox.log');"
  "expect_true(isempty(strfind(first_inner, 'left over')), 'the first nested run did not truncate its file');"
  "expect_true(strncmp(first_inner, \"\\t\\t\", 2), 'the first nested run''s file does not begin with the configuration report');"
  "expect_true(isempty(strfind(first_inner, 'qox_open')), 'the first nested run wrote a count line');"
  "expect_true(isempty(strfind(first_outer, 'qox_open')), 'the first enclosing run wrote a count line');"
  "expect_true(strncmp(second_outer, first_outer, numel(first_outer)), 'the second enclosing run did not append');"
  "line = \"\\n\\n\\t\\t recursive_qox_open = 2\\n\";"
  "expect_true(strncmp(second_outer(numel(first_outer) + 1:end), line, numel(line)), 'the second enclosing run''s part does not begin with the nested count 2');"
  "expect_true(strncmp(second_inner, first_inner, numel(first_inner)), 'the second nested run did not append');"
  "line = \"\\n\\n\\t\\t recursive_qox_open = 3\\n\";"
  "expect_true(strncmp(second_inner(numel(first_inner) + 1:end), line, numel(line)), 'the second nested run''s part does not begin with the nested count 3');"
  "disp('nested trace files checked');"});
expect_equal(status, 0, sprintf("the process that checks nested trace files:\n%s", output));
expect_true(! isempty(strfind(output, "nested trace files checked")), "the nested trace files were not checked: %s", output);
