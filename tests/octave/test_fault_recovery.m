% 200 minimisations whose cost function fails at a random evaluation
% (anywhere: sampling of the initial temperature, the loop, derivatives at
% reannealing or at exit), then an ordinary one. Nothing of the failed runs
% may survive them: the open files are those of before, and the last run's
% trace and results are those of the same run in a fresh process, apart from
% the open count that begins its part of the appended trace file.

global FAULTY
x0 = [0.9; -0.6; 2];
lower = [-1; -1; -3];
upper = [1; 1; 3];
types = [-1; -1; 1];
seed = 2718;
ordinary_run = sprintf("[c, x, t, k, s] = vorlin('minimize', 'bowl_cost', %s, %s, %s, %s);", ...
                       mat2str(x0), mat2str(lower), mat2str(upper), mat2str(types));

% The reference: the same run as the first of a fresh process, in a folder
% of its own.
mkdir("reference");
[status, output] = run_fresh_octave({
  "cd('reference');"
  sprintf("vorlin('set', 'rand_seed', %d);", seed)
  ordinary_run
  "hex = cellstr(num2hex([c; x; t; k(:); s]));"
  "printf('RESULT %s\\n', hex{:});"});
expect_equal(status, 0, "the exit status of the reference process");
tokens = regexp(output, "RESULT (\\w+)", "tokens");
reference_results = cellfun(@(token) token{1}, tokens, "UniformOutput", false)(:);
reference_trace = file_text("reference/qox.log");

% The failed runs, alternating the two ways of calling the cost function.
% A run is repeatable from its seed, so a first pass of each, without a
% failure and with its trace sent elsewhere, counts its evaluations; the
% failing pass then fails at a random one of them, the last included.
descriptors_before = open_descriptors();
rand("state", 20261221);
failed_runs = 200;
for k = 1:failed_runs
  mode = mod(k, 2);
  cost_function = {"faulty_cost", "faulty_deciding_cost"}{mode + 1};
  vorlin("set", "test_in_cost_func", mode);
  vorlin("set", "qox_out_file", "counting.log");
  vorlin("set", "rand_seed", k);
  FAULTY = struct("calls", 0, "fail_at", -1);
  vorlin("minimize", cost_function, x0, lower, upper, types);
  fail_at = randi(FAULTY.calls);

  vorlin("set", "qox_out_file", "qox.log");
  vorlin("set", "rand_seed", k);
  FAULTY = struct("calls", 0, "fail_at", fail_at);
  try
    vorlin("minimize", cost_function, x0, lower, upper, types);
    error("run %d did not fail at evaluation %d", k, fail_at);
  catch err
    expect_equal(err.message, sprintf("faulty_cost: planned failure at call %d", fail_at), ...
                 sprintf("the message of failed run %d", k));
  end
end
expect_equal(open_descriptors(), descriptors_before, "open files after 200 failed runs");

% The ordinary run. Only what the test itself changed is set back (no
% "reset"), so that an option a failed run left changed would show.
vorlin("set", "test_in_cost_func", 0);
vorlin("set", "qox_out_file", "qox.log");
vorlin("set", "rand_seed", seed);
eval(ordinary_run);
expect_equal(cellstr(num2hex([c; x; t; k(:); s])), reference_results, ...
             "the results of the last run against the reference, in hexadecimal");
expect_equal(open_descriptors(), descriptors_before, "open files after the last run");

trace = file_text("qox.log");
parts = trace_parts(trace);
% The counting runs went to a file of their own, but they count as opens:
% the first run into qox.log already appends, so the text before its count
% line is empty.
expect_equal(numel(parts), failed_runs + 2, "parts of the trace file");
expect_true(isempty(parts{1}), "text before the first open count of qox.log");
count_line = sprintf("\n\n\t\t number_qox_open = %d\n", 2 * failed_runs + 1);
expect_true(! isempty(strfind(trace, count_line)), "the open count of the last run");
expect_true(isempty(strfind(trace, "recursive_qox_open")), "a run after a failed one counted as nested");
last_part = parts{end};
if ! strcmp(last_part, reference_trace)
  % Point at the first line that differs.
  last_lines = strsplit(last_part, "\n");
  reference_lines = strsplit(reference_trace, "\n");
  for line = 1:min(numel(last_lines), numel(reference_lines))
    if ! strcmp(last_lines{line}, reference_lines{line})
      error("the last run's trace differs from the reference at line %d:\n  last run:  %s\n  reference: %s", ...
            line, last_lines{line}, reference_lines{line});
    end
  end
  error("the last run's trace has %d lines, the reference %d", numel(last_lines), numel(reference_lines));
end
