% One option value reaches the run by three paths: vorlin_options(name,
% value), a struct whose fields are all vorlin's own names (the short path
% of a call), and a struct that also holds an older name (the full path,
% which maps names and looks for conflicts). At the edges of what each
% option takes, the three store the same value (class, sparsity and sign of
% zero included) or refuse it with the same error (vorlin_options keeps []
% and 'k*numberOfVariables' as they are, for the call to resolve). resolve_options is a
% private helper of the front end; the test reaches it by its folder.

addpath(fullfile(getenv("VORLIN_TEST_DIR"), "..", "..", "octave", "private"));

function text = disp_value(v)
  text = strtrim(disp(v));
  text = strrep(text, "\n", "; ");
end

%   name, value, stored value (the call's) or a fragment of the refusal
refused = @(text) {"refused", text};
edges = {
  "Seed",                   2^53 - 1,                     2^53 - 1
  "Seed",                   -(2^53 - 1),                  -(2^53 - 1)
  "Seed",                   -0,                           -0
  "Seed",                   2^53,                         refused("Seed must be a whole number of magnitude below 2^53")
  "Seed",                   -2^53,                        refused("Seed must be")
  "Seed",                   0.5,                          refused("Seed must be")
  "Seed",                   Inf,                          refused("Seed must be")
  "Seed",                   NaN,                          refused("Seed must be")
  "Seed",                   sparse(3),                    3
  "Seed",                   [1 2],                        refused("Seed must be")
  "Seed",                   1 + 2i,                       refused("Seed must be")
  "MaxFunctionEvaluations", 1,                            1
  "MaxFunctionEvaluations", 2^53,                         2^53
  "MaxFunctionEvaluations", Inf,                          Inf
  "MaxFunctionEvaluations", 0,                            refused("MaxFunctionEvaluations must be a whole number from 1 to 2^53")
  "MaxFunctionEvaluations", 2^53 + 2,                     refused("from 1 to 2^53")
  "MaxFunctionEvaluations", 1.5,                          refused("from 1 to 2^53")
  "MaxFunctionEvaluations", NaN,                          refused("from 1 to 2^53")
  "MaxFunctionEvaluations", -Inf,                         refused("from 1 to 2^53")
  "MaxFunctionEvaluations", sparse(40),                   40
  "MaxFunctionEvaluations", single(40),                   40
  "MaxFunctionEvaluations", true,                         refused("from 1 to 2^53")
  "MaxFunctionEvaluations", "30*numberOfVariables",       60
  "Display",                "off",                        "off"
  "Display",                "final",                      "final"
  "Display",                "iter",                       "iter"
  "Display",                "notify",                     "notify"
  "Display",                "Off",                        "off"
  "Display",                "none",                       "off"
  "Display",                "iter-detailed",              "iter"
  "Display",                ["off"; "off"],               refused("option Display must be one of")
  "Display",                {"off"},                      refused("option Display must be one of")
  "Display",                {"off", "final", "iter", "notify"}, refused("option Display must be one of")
  "Hessian",                "on",                         "on"
  "Hessian",                "ON",                         "on"
  "Hessian",                {"auto", "on", "off"},        refused("option Hessian must be one of")
  "Hessian",                "",                           "auto"
};
for k = 1:rows(edges)
  [name, value, stored] = edges{k, :};
  got = cell(1, 3);
  paths = {@() vorlin_options(name, value), ...
           @() resolve_options(struct(name, {value}), 2, "vorlin_options"), ...
           @() resolve_options(struct(name, {value}, "TolFun", 1e-6), 2, "vorlin_options")};
  for p = 1:3
    try
      o = paths{p}();
      v = o.(name);
      got{p} = {class(v), issparse(v), size(v), v, isnumeric(v) && isscalar(v) && v == 0 && 1 / v < 0};
    catch err
      got{p} = {err.identifier, err.message};
    end
  end
  if iscell(stored)
    expect_true(strcmp(got{2}{1}, "vorlin:badOptionValue") && ! isempty(strfind(got{2}{2}, stored{2})), ...
                "%s = %s: expected a refusal with '%s', got %s", name, disp_value(value), stored{2}, ...
                disp_value(got{2}));
  else
    v = stored;
    want = {class(v), issparse(v), size(v), v, isnumeric(v) && isscalar(v) && v == 0 && 1 / v < 0};
    expect_true(isequaln(got{2}, want), "%s = %s: stored %s", name, disp_value(value), disp_value(got{2}));
  end
  expect_true(isequaln(got{2}, got{3}), "%s = %s: the short path gave %s, the full path %s", name, ...
              disp_value(value), disp_value(got{2}), disp_value(got{3}));
  if (isempty(value) && ! iscell(value)) || (ischar(value) && strcmp(name, "MaxFunctionEvaluations"))
    continue;
  end
  expect_true(isequaln(got{1}, got{2}), "%s = %s: vorlin_options gave %s, the call %s", name, ...
              disp_value(value), disp_value(got{1}), disp_value(got{2}));
end

% A struct of vorlin's own names, in any order, is checked field by field in
% its own order: the first bad field is the one reported.
expect_error_id(@() resolve_options(struct("Seed", 0.5, "Display", "loud"), 2, "vorlin_minimize"), ...
                "vorlin:badOptionValue", "option Seed must be");
expect_error_id(@() resolve_options(struct("Display", "loud", "Seed", 0.5), 2, "vorlin_minimize"), ...
                "vorlin:badOptionValue", "option Display must be");
o = resolve_options(struct("Seed", [], "TraceFile", "", "MaxFunctionEvaluations", 7), 3, "vorlin_minimize");
expect_equal({o.Seed, o.TraceFile, o.MaxFunctionEvaluations}, {696969, "", 7}, "[] and '' keep the defaults");
o = resolve_options(struct(), 3, "vorlin_minimize");
expect_equal(o.MaxFunctionEvaluations, 9000, "an empty struct: the defaults for 3 variables");
