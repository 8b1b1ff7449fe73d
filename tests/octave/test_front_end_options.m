% The options users bring from optimset and optimoptions (older names,
% optimset's structs, names with no meaning here, suggestions by meaning),
% and hostile option values: numbers of any class, evaluation caps that
% cannot be counted, OutputFcn strings that are not names, and OutputFcn
% answers that are not true or false.

global FRONT_CALLS
f = @counting_front_cost;
x0 = [0.5 0.5];
lb = [-1 -1];
ub = [1 1];
quiet = @(varargin) struct("Display", "off", varargin{:});

% Older names and values are the options they stand for.
%   name, value, option, stored value
aliases = {
  "MaxFunEvals",   77,                      "MaxFunctionEvaluations", 77
  "maxfunevals",   "20*NumberOfVariables",  "MaxFunctionEvaluations", "20*numberOfVariables"
  "TolFun",        1e-3,                    "FunctionTolerance",      1e-3
  "TolCon",        1e-3,                    "ConstraintTolerance",    1e-3
  "OutputFcns",    @record_state,           "OutputFcn",              {@record_state}
  "PlotFcns",      {@record_state},         "PlotFcn",                {@record_state}
  "TimeLimit",     9,                       "MaxTime",                9
  "FitnessLimit",  -3,                      "ObjectiveLimit",         -3
  "Display",       "none",                  "Display",                "off"
  "Display",       "notify",                "Display",                "notify"
  "Display",       "iter-detailed",         "Display",                "iter"
  "Display",       "Final-Detailed",        "Display",                "final"
  "Display",       "notify-detailed",       "Display",                "notify"
};
for k = 1:rows(aliases)
  [name, value, option, stored] = aliases{k, :};
  o = vorlin_options(name, value);
  expect_true(isequal(o.(option), stored), "vorlin_options('%s', ...) did not set %s as expected", name, option);
end
% ... in a run: the cap under its older name and in optimset's form.
%   options, evaluations
runs = {
  struct("MaxFunEvals", 77, "Display", "off"),                   77
  struct("maxfunevals", "20*numberofvariables", "Display", "none"), 40
  optimset("MaxFunEvals", 60, "TolFun", 1e-3, "Display", "off"), 60
};
for k = 1:rows(runs)
  FRONT_CALLS = 0;
  lastwarn("", "");
  text = evalc("[~, ~, exitflag, output] = vorlin_minimize(f, x0, lb, ub, runs{k, 1});");
  expect_equal([exitflag, output.funcCount, FRONT_CALLS], [0, runs{k, 2}, runs{k, 2}], sprintf("run %d", k));
  expect_equal(text, "", sprintf("run %d printed", k));
  expect_equal(lastwarn(), "", sprintf("run %d warned", k));
end

% Structs from optimset or like optimoptions', passed as they are: names
% with no meaning here are ignored, [] and switches that are off in
% silence, the others named in one warning; a switch that cannot be
% honoured and two fields that disagree are errors.
%   options, warning (or error) identifier, fragments
structs = {
  optimset("TolX", 1e-8, "MaxFunEvals", 50),            "vorlin:ignoredOption", {"TolX: vorlin has no step tolerance"}
  optimset("MaxIter", 10, "MaxFunEvals", 50),           "vorlin:ignoredOption", {"MaxIter: vorlin has no iteration limit; use MaxFunctionEvaluations"}
  struct("MaxIterations", 100, "StepTolerance", 1e-6, "OptimalityTolerance", 1e-6, "MaxFunctionEvaluations", 50), ...
                                                        "vorlin:ignoredOption", {"MaxIterations:", "StepTolerance:", "OptimalityTolerance: vorlin has no optimality test"}
  struct("MaxStallIterations", 5, "MaxFunEvals", 50),   "vorlin:ignoredOption", {"use MaxStallRuns"}
  struct("HybridFcn", @sin, "TypicalX", [1 1], "MaxFunEvals", 50), "vorlin:ignoredOption", {"HybridFcn:", "see Polish", "TypicalX: vorlin does not use it"}
  optimset("GradObj", "off", "FunValCheck", "off", "MaxFunEvals", 50), "", {}
  struct("GradObj", [], "MaxIter", [], "TolX", [], "MaxFunEvals", 50),  "", {}
  struct("MaxFunEvals", 50, "maxfunctionevaluations", 50), "", {}
  optimset("GradObj", "on"),                            "vorlin:conflictingOption", {"option GradObj cannot be honoured", "validity flag"}
  struct("SpecifyObjectiveGradient", true),             "vorlin:conflictingOption", {"option SpecifyObjectiveGradient cannot be honoured"}
  struct("Jacobian", "on"),                             "vorlin:conflictingOption", {"option Jacobian cannot be honoured"}
  struct("MaxFunEvals", 50, "MaxFunctionEvaluations", 60), "vorlin:conflictingOption", {"options MaxFunEvals and MaxFunctionEvaluations both set MaxFunctionEvaluations, to different values"}
  struct("Display", "off", "display", "iter"),          "vorlin:conflictingOption", {"options Display and display both set Display"}
  struct("TolFun", 1e-3, "FunctionTolerance", 1e-4),    "vorlin:conflictingOption", {"both set FunctionTolerance"}
};
for k = 1:rows(structs)
  [options, identifier, fragments] = structs{k, :};
  options.Display = "off";
  FRONT_CALLS = 0;
  lastwarn("", "");
  if strcmp(identifier, "vorlin:conflictingOption")
    for j = 1:numel(fragments)
      expect_error_id(@() vorlin_minimize(f, x0, lb, ub, options), identifier, fragments{j});
    end
    expect_equal(FRONT_CALLS, 0, sprintf("evaluations before the refusal of struct %d", k));
    continue;
  end
  evalc("[~, ~, ~, output] = vorlin_minimize(f, x0, lb, ub, options);");
  [message, got] = lastwarn();
  expect_equal(got, identifier, sprintf("the warning of struct %d", k));
  expect_mentions(message, fragments, sprintf("the warning of struct %d", k));
  expect_equal(output.funcCount, 50, sprintf("the cap of struct %d", k));
end
% Octave's own optimset for a solver holds its defaults: they pass.
evalc("o = vorlin_options(optimset('fminunc'));");
expect_equal(o.FunctionTolerance, optimset("fminunc").TolFun, "TolFun of optimset('fminunc')");

% Named on their own, the names with no meaning here are refused (with
% what to use instead) unless they are [] or off.
%   name, value, identifier, fragment
named = {
  "MaxIter",             100,   "vorlin:unsupportedOption", "option MaxIter has no meaning here: vorlin has no iteration limit; use MaxFunctionEvaluations."
  "MaxIterations",       100,   "vorlin:unsupportedOption", "vorlin has no iteration limit"
  "TolX",                1e-6,  "vorlin:unsupportedOption", "option TolX has no meaning here: vorlin has no step tolerance"
  "StepTolerance",       1e-6,  "vorlin:unsupportedOption", "vorlin has no step tolerance"
  "NonlinearConstraintAlgorithm", "sqp", "vorlin:unsupportedOption", "vorlin takes the constraints as NonlinearConstraints"
  "StallIterLimit",      5,     "vorlin:unsupportedOption", "use MaxStallRuns"
  "InitialTemperature",  100,   "vorlin:unsupportedOption", "set the engine itself through Engine"
  "FunValCheck",         "on",  "vorlin:unsupportedOption", "a NaN or infinite cost marks the point invalid"
  "GradObj",             "on",  "vorlin:conflictingOption", "option GradObj cannot be honoured"
  "SpecifyObjectiveGradient", 1, "vorlin:conflictingOption", "vorlin uses no gradients"
};
for k = 1:rows(named)
  expect_error_id(@() vorlin_options(named{k, 1}, named{k, 2}), named{k, 3}, named{k, 4});
end
o = vorlin_options("MaxIter", [], "GradObj", "off", "FunValCheck", false, "Seed", 4);
expect_equal(o.Seed, 4, "names with no meaning here at [] or off");

% An unknown name suggests the option of that meaning, or the nearest in
% spelling, or nothing when none is near.
%   name, fragment
suggested = {
  "TolFn",            "unknown option 'TolFn'. Did you mean 'FunctionTolerance'?"
  "MaxFunEval",       "Did you mean 'MaxFunctionEvaluations'?"
  "MaxIterr",         "Did you mean 'MaxIter' (vorlin has no iteration limit; use MaxFunctionEvaluations)?"
  "intcon",           "Did you mean 'IntegerVariables'?"
  "Verbose",          "Did you mean 'Display'?"
  "RandomSeed",       "Did you mean 'Seed'?"
  "MaxEvals",         "Did you mean 'MaxFunctionEvaluations'?"
  "Dispaly",          "Did you mean 'Display'?"
  "MaxStalRuns",      "Did you mean 'MaxStallRuns'?"
  "FunctionOutput",   "Did you mean 'FunctionOutputs'?"
  "limit_generated",  "limit_generated is an engine option: give it in Engine, as struct('Engine', struct('limit_generated', value))."
  "Xyzzy",            "unknown option 'Xyzzy'. See vorlin_options() for the list."
};
for k = 1:rows(suggested)
  expect_error_id(@() vorlin_options(suggested{k, 1}, 1), "vorlin:unknownOption", suggested{k, 2});
end

% The listing and the help name the older names and the new options.
listing = evalc("vorlin_options()");
expect_mentions(listing, {"MaxFunEvals", "TolFun", "FunctionTolerance", "Display 'none'", "FunctionOutputs", ...
                          "FunctionErrors", "'notify'", "MaxIter, TolX"}, "the listing");
help_text = evalc("help vorlin_options");
expect_mentions(help_text, {"MaxFunEvals             is MaxFunctionEvaluations", "TolFun", "MaxIter", ...
                            "vorlin:ignoredOption", "FunctionOutputs", "FunctionErrors", "'notify'", ...
                            "'k*numberOfVariables'", "Inf for no limit"}, "help vorlin_options");

% Numbers of any real class are taken as doubles: stored as doubles, and a
% run gives what the double gives.
%   name, value, double
numbers = {
  "MaxFunctionEvaluations", int16(40),   40
  "MaxFunctionEvaluations", uint8(40),   40
  "MaxFunctionEvaluations", single(40),  40
  "MaxFunctionEvaluations", sparse(40),  40
  "Seed",                   int64(5),    5
  "Seed",                   single(-7),  -7
  "MaxTime",                single(100), 100
  "ObjectiveLimit",         int8(-1),    -1
  "DisplayInterval",        int32(10),   10
  "FunctionTolerance",      single(0.5), double(single(0.5))
  "MaxStallRuns",           uint16(3),   3
  "Starts",                 uint8(1),    1
  "IntegerVariables",       int8([2 1]), [2 1]
  "FunctionOutputs",        int8(2),     2
  "Polish",                 int8(0),     false
};
for k = 1:rows(numbers)
  [name, value, plain] = numbers{k, :};
  o = vorlin_options(name, value);
  expect_true(isequal(o.(name), plain) && ! issparse(o.(name)) && (isa(o.(name), "double") || islogical(plain)), ...
              "vorlin_options('%s', %s) stored a %s", name, class(value), class(o.(name)));
end
run = @(o) vorlin_minimize(@(x) sum((x - 0.3) .^ 2), [0 0], [-1 -1], [1 1], o);
for k = [1 3 5 7]
  [name, value, plain] = numbers{k, :};
  o = quiet("MaxFunctionEvaluations", 40);
  o.(name) = value;
  [x1, f1, e1, o1] = run(o);
  o.(name) = plain;
  [x2, f2, e2, o2] = run(o);
  expect_equal([x1, f1, e1, o1.funcCount], [x2, f2, e2, o2.funcCount], sprintf("%s as %s", name, class(value)));
end
o = vorlin_options("Engine", struct("limit_acceptances", int32(500), "delta_x", single(0.01)));
expect_equal({class(o.Engine.limit_acceptances), o.Engine.delta_x}, {"double", double(single(0.01))}, ...
             "Engine fields of other classes");

% Hostile values, refused before any evaluation with a message that names
% the option.
ran_file = fullfile(pwd, "option_string_ran");
touch = sprintf("system('touch %s')", ran_file);
%   options, identifier, fragment
hostile = {
  struct("OutputFcn", ["@(x, v, s) " touch]),               "vorlin:badOptionValue", "option OutputFcn: '@(x, v, s) system('touch"
  struct("OutputFcn", touch),                               "vorlin:badOptionValue", "is not the name of a function on the path; give a function handle or a function name (never an expression)"
  struct("PlotFcn", {{@record_state, "sin(1)"}}),           "vorlin:badOptionValue", "option PlotFcn: 'sin(1)' is not the name of a function"
  struct("OutputFcn", "no_such_output_function"),           "vorlin:badOptionValue", "'no_such_output_function' is not the name of a function on the path"
  struct("OutputFcn", "file_text.m"),                       "vorlin:badOptionValue", "is not the name of a function"
  struct("OutputFcn", @(x) false),                          "vorlin:badOptionValue", "option OutputFcn: @(x) false takes 1 input; it is called as stop = f(x, optimValues, state)"
  struct("OutputFcn", @(x, v, s, extra) false),             "vorlin:badOptionValue", "takes 4 inputs"
  struct("PlotFcn", @disp),                                 "vorlin:badOptionValue", "option PlotFcn: disp is a built-in function"
  struct("OutputFcn", "disp"),                              "vorlin:badOptionValue", "disp is a built-in function"
  struct("OutputFcn", {{{@record_state}}}),                 "vorlin:badOptionValue", "must be a function handle, a function name, or a cell of them"
  struct("MaxFunctionEvaluations", 1e300),                  "vorlin:badOptionValue", "MaxFunctionEvaluations must be a whole number from 1 to 2^53 (9007199254740992), Inf for no limit"
  struct("MaxFunctionEvaluations", 2^53 + 2),               "vorlin:badOptionValue", "from 1 to 2^53"
  struct("MaxFunctionEvaluations", -Inf),                   "vorlin:badOptionValue", "from 1 to 2^53"
  struct("MaxFunctionEvaluations", "1e3*numberOfVariables"), "vorlin:badOptionValue", "or 'k*numberOfVariables'"
  struct("MaxFunctionEvaluations", "4503599627370497*numberOfVariables"), "vorlin:badOptionValue", "gives 9007199254740994 evaluations for 2 variables; at most 2^53 can be counted"
  struct("MaxFunctionEvaluations", true),                   "vorlin:badOptionValue", "MaxFunctionEvaluations must be"
  struct("MaxTime", true),                                  "vorlin:badOptionValue", "MaxTime must be a positive number of seconds"
  struct("MaxTime", complex(1, 0)),                         "vorlin:badOptionValue", "MaxTime must be"
  struct("Seed", single(NaN)),                              "vorlin:badOptionValue", "Seed must be a whole number"
  struct("Seed", int64(2^53)),                              "vorlin:badOptionValue", "of magnitude below 2^53"
  struct("Seed", uint64(18446744073709551615)),             "vorlin:badOptionValue", "of magnitude below 2^53"
  struct("ObjectiveLimit", [1 2]),                          "vorlin:badOptionValue", "ObjectiveLimit must be a real number"
  struct("TraceFile", ["a" char(0) "b"]),                   "vorlin:badOptionValue", "option TraceFile holds a control character (code 0)"
  struct("TraceFile", ["run" char(10) ".log"]),             "vorlin:badOptionValue", "(code 10)"
  struct("TraceFile", ["ab"; "cd"]),                        "vorlin:badOptionValue", "TraceFile must be a file name"
  struct("FunctionOutputs", 3),                             "vorlin:badOptionValue", "option FunctionOutputs must be 'auto', 1 (cost only) or 2 ([cost, valid])"
  struct("FunctionOutputs", "two"),                         "vorlin:badOptionValue", "option FunctionOutputs must be one of 'auto'"
  struct("FunctionErrors", "ignore"),                       "vorlin:badOptionValue", "option FunctionErrors must be one of 'error', 'invalid'"
  struct("Engine", struct("delta_x", "0.1")),               "vorlin:badOptionValue", "Engine.delta_x must be a finite real number"
};
for k = 1:rows(hostile)
  FRONT_CALLS = 0;
  expect_error_id(@() vorlin_minimize(f, x0, lb, ub, hostile{k, 1}), hostile{k, 2}, hostile{k, 3});
  expect_equal(FRONT_CALLS, 0, sprintf("evaluations before the refusal of hostile case %d", k));
end
expect_true(! exist(ran_file, "file"), "a string given as OutputFcn was run");

% A TraceFile of '' (of any empty shape) writes no trace, as the default.
for name = {"", zeros(1, 0), char(zeros(0, 3))}
  [~, ~, ~, output] = vorlin_minimize(f, x0, lb, ub, quiet("TraceFile", name{1}, "MaxFunctionEvaluations", 30));
  expect_equal(output.traceFile, "", "the trace of an empty TraceFile");
end

% What an OutputFcn returns: true or false, a real number, or [] to go on;
% anything else ends the call with vorlin:badOutputFcn, which names the
% function, what it returned and when.
%   answer, stops (NaN: refused), fragment of the refusal
answers = {
  [],          false, ""
  false,       false, ""
  int8(0),     false, ""
  zeros(0, 1), false, ""
  true,        true,  ""
  1,           true,  ""
  uint8(3),    true,  ""
  NaN,         NaN, "returned NaN at state 'init'"
  "yes",       NaN, "returned the string 'yes'"
  struct(),    NaN, "returned a 1x1 struct"
  {true},      NaN, "returned a 1x1 cell"
  [true true], NaN, "returned a 1x2 logical"
  1i,          NaN, "returned a complex value"
  "",          NaN, "returned a 0x0 char"
};
for k = 1:rows(answers)
  [answer, stops, fragment] = answers{k, :};
  out = @(x, v, s) answer;
  o = quiet("OutputFcn", out, "MaxFunctionEvaluations", 200);
  if isnan(stops)
    expect_error_id(@() vorlin_minimize(f, x0, lb, ub, o), "vorlin:badOutputFcn", ...
                    ["the OutputFcn or PlotFcn @(x, v, s) answer " fragment]);
  else
    [~, ~, e] = vorlin_minimize(f, x0, lb, ub, o);
    expect_equal(e == -1, stops, sprintf("the stop after the answer of case %d", k));
  end
end
% ... also when the bad answer comes during the run, from a PlotFcn.
late = @(x, v, s) ifelse_answer(strcmp(s, "iter"), "stop", false);
expect_error_id(@() vorlin_minimize(f, x0, lb, ub, quiet("PlotFcn", late, "DisplayInterval", 10)), ...
                "vorlin:badOutputFcn", "returned the string 'stop' at state 'iter'");
