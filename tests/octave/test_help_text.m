% `help vorlin` shows the help file that lies next to the module, while the
% name vorlin calls the module itself; the help names every command, both
% forms of the cost function, every exit status and every option with the
% default that "set" lists.

module_dir = getenv("VORLIN_MODULE_DIR");
expect_equal(which("vorlin"), fullfile(module_dir, "vorlin.mex"), "what the name vorlin calls");
expect_equal(exist("vorlin"), 3, "the kind of vorlin (3: a compiled function)");

help_text = evalc("help vorlin");
required = {
  "vorlin('minimize', 'costname', x0, lower, upper, types, extra1, ...)"
  "vorlin('set')"
  "vorlin('set', 'name')"
  "vorlin('set', 'name', value)"
  "vorlin('reset')"
  "vorlin('immediate exit')"
  "[cost, flag] = costname(x, extra1, ...)"
  "[cost, flag, accept] = costname(x, critical_cost, acceptance_flag, extra1, ...)"
  "a non-zero flag means the point is valid"
  "Error: The trace file 'NAME' cannot be opened: REASON."
  "Error: calloc in qox () failed."
  "-2147483648"
  "-9223372036854775808"
  "STDOUT"
  "restarts the one random source"
  "Error: The value of 'NAME' must be a number whose integer part lies in LOW .. HIGH."
  "Error: The cost function 'NAME' returned WHAT as output K."
  "vorlin:traceIncomplete"
  "*** every parameter is fixed: parameter_minimum[] == parameter_maximum[] ***"
  "IMMEDIATE EXIT"
};
expect_mentions(help_text, required, "the help");
for code = [0 1 2 3 4 5 7 8 9 -1]
  expect_true(! isempty(regexp(help_text, sprintf("\n +%d  [a-z]", code), "once")), ...
              "the help does not describe exit status %d", code);
end

% Every option, with the default that the listing shows, on a line of its
% own in the help.
vorlin("reset");
listing = strsplit(strtrim(evalc("vorlin('set')")), "\n");
expect_equal(numel(listing), 23, "options listed");
for k = 1:numel(listing)
  parts = regexp(strtrim(listing{k}), "^(\\w+) = (.*)$", "tokens", "once");
  [name, value] = parts{:};
  pattern = sprintf("\n%%   %s +%s ", name, regexptranslate("escape", value));
  expect_true(! isempty(regexp(strrep(help_text, "\n ", "\n% "), pattern, "once")), ...
              "the help does not list option %s with its default %s", name, value);
end
