function [cost, flag] = other_file_nesting_cost(x)
  % OTHER_FILE_NESTING_COST  BOWL_COST that, at its OTHER_FILE_NESTING.at-th
  % call, runs a whole nested minimisation of BOWL_COST with its trace in the
  % file OTHER_FILE_NESTING.file, then names the enclosing run's file again.
  global OTHER_FILE_NESTING
  [cost, flag] = bowl_cost(x);
  OTHER_FILE_NESTING.calls += 1;
  if OTHER_FILE_NESTING.calls == OTHER_FILE_NESTING.at
    enclosing_file = strtrim(regexprep(evalc("vorlin('set', 'qox_out_file')"), "^.*= '(.*)'\\s*$", "$1"));
    vorlin("set", "qox_out_file", OTHER_FILE_NESTING.file);
    vorlin("minimize", "bowl_cost", x, -ones(size(x)), ones(size(x)), -ones(size(x)));
    vorlin("set", "qox_out_file", enclosing_file);
  end
end
