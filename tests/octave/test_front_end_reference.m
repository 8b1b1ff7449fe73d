% The searches of reference_cases give the results kept in
% reference/front_end_runs.txt, bit for bit: the point, the cost, the exit
% flag, the count of evaluations and of phases, the history, the Hessian and
% the tangents. scripts/regenerate_front_end_reference.sh rewrites the file,
% for a deliberate change of the search's schedule only (last: the
% evolution phase after run 0, and the budget spent by default).

text = fileread(fullfile(getenv("VORLIN_TEST_DIR"), "reference", "front_end_runs.txt"));
blocks = regexp(text, "case ([^\n]*)\n(.*?)(?=\ncase |\n?$)", "tokens");
kept = struct();
for k = 1:numel(blocks)
  fields = regexp(blocks{k}{2}, "(\\w+) ?([^\n]*)", "tokens");
  entry = struct();
  for j = 1:numel(fields)
    entry.(fields{j}{1}) = fields{j}{2};
  end
  kept.(matlab.lang.makeValidName(blocks{k}{1})) = entry;
end

hex = @(v) strjoin(cellstr(num2hex(v(:))), " ");
cases = reference_cases();
expect_equal(numel(fieldnames(kept)), rows(cases), "every reference case has its record");
for k = 1:rows(cases)
  [name, fun, x0, lb, ub, opts] = cases{k, :};
  [x, fval, exitflag, output] = vorlin_minimize(fun, x0, lb, ub, opts);
  want = kept.(matlab.lang.makeValidName(name));
  got = struct("x", hex(x), "fval", hex(fval), "exitflag", sprintf("%d", exitflag), ...
               "funcCount", sprintf("%d", output.funcCount), "phases", sprintf("%d", numel(output.phases)), ...
               "history", hex(output.history), "hessian", hex(output.hessian), "tangents", hex(output.tangents));
  for field = fieldnames(got)'
    expect_equal(got.(field{1}), want.(field{1}), sprintf("%s: %s", name, field{1}));
  end
end
