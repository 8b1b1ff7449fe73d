% Random arguments and options for vorlin_minimize and vorlin_options, from
% a fixed seed, for at most 60 seconds: values of the wrong class or shape,
% NaN, Inf, huge and negative numbers, strings, cells, structs and handles
% of the wrong arity, alone and mixed with valid ones. Every call must end
% soon, either with a result or with an error whose identifier starts with
% "vorlin:" (or the identifier of fun's own error, which passes as it is).
% No string is ever run as code, and the module's options are left as
% they were. VORLIN_FUZZ_SECONDS and VORLIN_FUZZ_SEED, when set, give a
% longer search from another seed.

time_budget = 60;       % seconds for all the cases
slow_call = 20;         % seconds that one call may take
most_cases = 20000;
seed = 4093;
if ! isempty(getenv("VORLIN_FUZZ_SECONDS"))
  time_budget = str2double(getenv("VORLIN_FUZZ_SECONDS"));
  most_cases = Inf;
end
if ! isempty(getenv("VORLIN_FUZZ_SEED"))
  seed = str2double(getenv("VORLIN_FUZZ_SEED"));
end
rand("state", seed);
warnings = warning();
warning("off", "all");

ran_file = fullfile(pwd, "fuzz_string_ran");
if exist(ran_file, "file")
  delete(ran_file);
end
touch = sprintf("system('touch %s')", ran_file);

% Values of every kind, hostile and valid.
values = {[], NaN, Inf, -Inf, 0, -1, 1, 2, 3, 1.5, 1e300, -1e300, 2^53, 2^53 + 2, 2^63, 1e-300, ...
          int8(3), int8(-3), uint8(200), int64(5), uint64(18446744073709551615), single(2), single(NaN), ...
          true, false, [true false], "on", "off", "auto", "iter", "notify", "none", "final", "error", "invalid", ...
          "", "abc", "200*numberOfVariables", "1e3*numberOfVariables", ["@(x, v, s) " touch], touch, ...
          "sin", "disp", "no_such_function_anywhere", "a\nb", {}, {1}, {@sin}, {"sin"}, {{@sin}}, ...
          struct(), struct("a", 1), struct("a", {1, 2}), @sin, @(x) 1, @() 1, @(x, v, s) false, ...
          @(x, v, s) NaN, @(x, v, s) "yes", @(x, v, s) {true}, @(x, v, s, w) false, @(varargin) true, ...
          [1 2], [1; 2], ones(2), complex(1, 1), complex(1, 0), sparse(2), sparse([1 0]), zeros(1, 0), ...
          char(zeros(0, 3)), -0, 65536, 65537, 7919};
user_names = fieldnames(vorlin_options());
names = [user_names; {"MaxFunEvals"; "TolFun"; "MaxIter"; "TolX"; "GradObj"; "Jacobian"; "PlotFcns"; ...
                      "TimeLimit"; "FunValCheck"; "maxfunctionevaluations"; "DISPLAY"; "Bogus"; "Seeed"; ...
                      "limit_generated"; ""; "a b"}];
% UseParallel and Cluster are drawn from refused values only: a valid one
% starts worker processes, which is another test's business. Starts stays
% small when valid: every start has the call's limits, so that 65536 starts
% of 30 evaluations take minutes.
own_pools = {"UseParallel", {2, "yes", NaN, {true}, "always", [true true], struct()}
             "Cluster", {1, "host", {}, struct("a", 1)}
             "Starts", {0, 1, 2, 3, 1.5, -1, NaN, Inf, 65537, 1e300, int8(2), single(3), "2", {2}, [2 3], true}};
engine_fields = {"limit_acceptances", "limit_generated", "limit_invalid", "temperature_ratio_scale", ...
                 "cost_parameter_scale_ratio", "number_cost_samples", "sequential_parameters", "delta_x", ...
                 "rand_seed", "bogus_field", "include_integer_parameters"};
own_error = "fuzz:own";
funs = {@(x) sum(x(:) .^ 2), @(x) sum(x(:) .^ 2), @fuzz_pair_cost, @(x) fuzz_pair_cost(x), @(x) [1 2], @(x) "a", ...
        @(x) 1i, @(x) NaN, @(x) -Inf, @(x) -1e300, @(x) int8(3), @(x) single(1), @(x) true, @(x) {1}, @(x) [], ...
        @(x) fuzz_pair_cost(x, 1, "a"), @(x) fuzz_pair_cost(x, 1, [1 2]), @(x) fuzz_pair_cost(x, 1, NaN), ...
        @(x) fuzz_pair_cost(x, [], true), @(x) fuzz_pair_cost(x, 2, {}), @() 1, @(x, y) 1, @(varargin) 1, ...
        @(x) error(own_error, "fun's own error"), "sin", "no_such_function_anywhere", 42, {}, [], struct(), ...
        ["@(x) " touch], touch, @pair_validity_cost, @valid_right_half_cost, "valid_right_half_cost", ...
        @(x) valid_right_half_cost(x), @(x) flagged_cost(x, @(y) sum(y(:)), @(y) y(1) > 0, "invalid"), @sin};

% Faults found here that lie outside the argument and option checks, each
% named by the function where its error is raised: they are listed, not
% failed on, until they are mended; remove an entry once its fault is.
%   function, the fault
known_faults = cell(0, 2);

pick = @(list) list{randi(numel(list))};
failures = {};
known = {};
cases = 0;
hardest = 0;
listing = option_listing();
started = tic();
while toc(started) < time_budget && cases < most_cases
  cases += 1;
  % a problem: n variables, valid bounds and start, or one argument spoilt
  n = randi(4);
  lb = -rand(1, n) * 3;
  ub = rand(1, n) * 3;
  x0 = lb + rand(1, n) .* (ub - lb);
  if rand() < 0.5
    lb = lb'; ub = ub'; x0 = x0';
  end
  problem = {pick(funs), x0, lb, ub};
  shape = rand();
  if shape < 0.15
    % whole numbers, for integer variables
    problem(2:4) = {round(x0), floor(lb), ceil(ub)};
  elseif shape < 0.2
    % some variables fixed, or all
    fixed = rand(size(x0)) < 0.6;
    lb(fixed) = x0(fixed);
    ub(fixed) = x0(fixed);
    problem(3:4) = {lb, ub};
  end
  if rand() < 0.25
    problem{1 + randi(3)} = pick([values, {ones(n, 2), x0(1), 1e308 * ones(1, n), -1e308 * ones(1, n), ...
                                           int8(x0), single(x0), logical(x0), [x0(:); 0]', NaN(1, n)}]);
  elseif rand() < 0.1
    problem{1} = @(x) sum(x(:) .^ 2);
    problem([3 4]) = {-1e308 * ones(1, n), 1e308 * ones(1, n)};
  end
  % options: a few random fields over a small budget, or a random value
  opts = struct("MaxFunctionEvaluations", 30, "Display", "off", "MaxTime", 5);
  if shape < 0.15 && rand() < 0.7
    opts.IntegerVariables = find(rand(1, n) < 0.6);
  end
  drawn = {};
  for k = 1:randi([0, 3])
    name = pick(names);
    row = find(strcmp(name, own_pools(:, 1)));
    if ! isempty(row)
      value = pick(own_pools{row, 2});
    elseif strcmp(name, "Engine") && rand() < 0.7
      value = struct();
      for j = 1:randi(2)
        value.(pick(engine_fields)) = pick(values);
      end
    elseif rand() < 0.1
      value = {pick(values), pick(values)};
    else
      value = pick(values);
    end
    if ! isempty(regexp(name, '^[A-Za-z]\w*$', "once"))
      opts.(name) = value;
      drawn{end + 1} = lower(name);
    end
  end
  % A long run is not a fault: one of the two limits stays small.
  if any(strcmp(drawn, "maxtime")) || any(strcmp(drawn, "timelimit"))
    for spelling = {"MaxFunEvals", "maxfunctionevaluations"}
      if isfield(opts, spelling{1})
        opts = rmfield(opts, spelling{1});
      end
    end
    opts.MaxFunctionEvaluations = 30;
  end
  if any(strcmp(drawn, "starts"))
    opts.MaxTime = 5;
  end
  form = rand();
  if form < 0.08
    options = pick(values);
  elseif form < 0.12
    options = optimset("TolX", pick({[], 1e-3}), "MaxIter", pick({[], 10}), "Display", pick({[], "notify", "iter"}));
    options.MaxFunEvals = 30;
  else
    options = opts;
  end
  if rand() < 0.1
    % vorlin_options with random pairs
    args = {};
    for k = 1:randi([0, 3])
      args = [args, {pick([names; {3; {}}]), pick(values)}];
    end
    if rand() < 0.2
      args = [{pick({struct(), opts, [], 3})}, args];
    end
    if rand() < 0.1
      args{end + 1} = "Display";
    end
    call = @() vorlin_options(args{:});
    what = ["vorlin_options(" fuzz_described(args) ")"];
  else
    call = @() vorlin_minimize(problem{:}, options);
    what = ["vorlin_minimize(" fuzz_described([problem, {options}]) ")"];
  end
  clock = tic();
  try
    evalc("call();");
  catch err
    if ! strncmp(err.identifier, "vorlin:", 7) && ! strcmp(err.identifier, own_error)
      report = sprintf("case %d: [%s] %s\n    from %s", cases, err.identifier, err.message, what);
      if ! isempty(err.stack) && any(strcmp(err.stack(1).name, known_faults(:, 1)))
        known{end + 1} = report;
      else
        failures{end + 1} = report;
      end
    end
  end
  seconds = toc(clock);
  hardest = max(hardest, seconds);
  if seconds > slow_call
    failures{end + 1} = sprintf("case %d took %.1f s: %s", cases, seconds, what);
  end
end
warning(warnings);
printf("%d random calls in %.1f s; the slowest took %.2f s\n", cases, toc(started), hardest);
if ! isempty(known)
  printf("%d calls met known faults (see known_faults), the first: %s\n", numel(known), known{1});
end
expect_true(cases >= 200, "only %d cases ran in %d seconds", cases, time_budget);
expect_true(! exist(ran_file, "file"), "a string given as fun or as an option was run as code");
expect_equal(option_listing(), listing, "the module's options after the random calls");
if ! isempty(failures)
  error("%d of %d random calls failed without a vorlin: identifier, or hung:\n  %s", numel(failures), cases, ...
        strjoin(failures(1:min(end, 25)), "\n  "));
end

