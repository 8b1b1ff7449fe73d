% BENCH_FIXED_COST  What a call of vorlin_minimize costs besides its
% evaluations: a call with MaxFunctionEvaluations 1 (one evaluation of a
% trivial 2-D cost), and the parts of it that every call pays, timed one by
% one with the same inputs: resolving fun, checking and completing the
% options, checking x0 and the bounds, and the search of one problem
% (opening the record, the search, the outputs), of which the search
% itself. vorlin_options with three name/value pairs is timed beside them,
% for callers that build their options in every call; and one bare feval of
% the cost, the floor of one evaluation.
%
% The parts are private helpers of the front end; the benchmark reaches
% them by their folder. Each timing is one call; the kinds are interleaved
% round by round and the fastest timing of each counts, so that a burst of
% load on a shared machine spoils only a few of them.
%
% Run with the module folder (build/octave) and this folder on the path,
% or:
%   cmake --build build --target run_fixed_cost_bench

module = fileparts(which('vorlin_minimize'));
addpath(fullfile(module, 'private'));
cleanup = onCleanup(@() rmpath(fullfile(module, 'private')));

f = @(x) x(1) * x(1) + x(2) * x(2);
x0 = [0.5 0.5];
lb = [-1 -1];
ub = [1 1];
caller = 'vorlin_minimize';
opts = vorlin_options('Display', 'off', 'Seed', 4242, 'MaxFunctionEvaluations', 1);
resolved = resolve_options(opts, 2, caller);
problem = check_problem(x0, lb, ub, [], caller);
problem.fun = f;
problem.outputs = 1;
problem.undecided = false;
problem.opts = resolved;
box = struct('lb', problem.lb, 'ub', problem.ub, 'types', problem.types, 'outputs', 1, 'asRow', true, ...
             'errorsAsInvalid', false);
limits = struct('maxEvaluations', 1, 'maxTime', Inf, 'elapsed', 0, 'objectiveLimit', -Inf, 'progress', [], ...
                'progressEvery', 0, 'progressAtBest', false);

%        name                                          timed call
parts = {'vorlin_minimize, MaxFunctionEvaluations 1', @() vorlin_minimize(f, x0, lb, ub, opts)
         '  fun resolved (resolve_fun)',               @() resolve_fun(f, caller)
         '  options checked (resolve_options)',        @() resolve_options(opts, 2, caller)
         '  x0 and bounds checked (check_problem)',    @() check_problem(x0, lb, ub, [], caller)
         '  one search and its outputs',               @() minimize_problem(problem, tic())
         '    of which the search (budget_search)',    []
         'vorlin_options, 3 name/value pairs',         @() vorlin_options('Display', 'off', 'Seed', 4242, ...
                                                                          'MaxFunctionEvaluations', 1)
         'one evaluation (bare feval of the cost)',    @() feval(f, x0)};
rounds = 400;
best = Inf(size(parts, 1), 1);
for r = 1:rounds
  for k = 1:size(parts, 1)
    if isempty(parts{k, 2})
      % the search alone, in a record of its own
      search = vorlin('search open', f, box, limits);
      started = tic();
      budget_search(problem, search, 1);
      best(k) = min(best(k), toc(started));
      vorlin('search discard', search);
      continue;
    end
    call = parts{k, 2};
    started = tic();
    call();
    best(k) = min(best(k), toc(started));
  end
end
fprintf('%-46s %10s\n', 'part', 'us');
for k = 1:size(parts, 1)
  fprintf('%-46s %10.1f\n', parts{k, 1}, 1e6 * best(k));
end
fprintf('fastest of %d interleaved rounds; each part timed alone, with the inputs of the call\n', rounds);
