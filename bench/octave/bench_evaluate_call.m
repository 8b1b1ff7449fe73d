% BENCH_EVALUATE_CALL  Cost of one evaluation through the call's record, one
% point per call, as the polish and the Hessian ask: vorlin('search
% evaluate', id, x) called directly, through the closure the front end
% hands its local searches, and through the wrapper the front end used before the module raised
% vorlin:searchStop itself (a try/catch, a rethrow helper and a NaN test
% around the same call). fun alone is the floor. Then the cost of errors
% taken as invalid points (errorsAsInvalid, the option FunctionErrors
% 'invalid'), which calls fun through a catching function, against the
% plain record. The kinds are interleaved and the fastest timing of each
% counts.
%
% Run with the module folder (build/octave) and this folder on the path, or:
%   cmake --build build --target run_evaluate_call_bench
1;

function f = former_wrapper(search, X)
  % the front end's evaluator before the module raised the stop itself
  try
    f = vorlin('search evaluate', search, X);
  catch err
    former_rethrow(err);
  end
  if any(isnan(f))
    error('vorlin:searchStop', 'The call was stopped by one of its limits.');
  end
end

function former_rethrow(err)
  if strcmp(err.identifier, 'vorlin:funOutput')
    error('vorlin:funOutput', '%s', regexprep(err.message, '^vorlin: ', ''));
  end
  rethrow(err);
end

function id = open_record(fun, errors_as_invalid)
  problem = struct('lb', [-1; -1], 'ub', [1; 1], 'types', [-1; -1], 'outputs', 1, 'asRow', false, ...
                   'errorsAsInvalid', errors_as_invalid);
  limits = struct('maxEvaluations', Inf, 'maxTime', Inf, 'elapsed', 0, 'objectiveLimit', -Inf, ...
                  'progress', [], 'progressEvery', 0, 'progressAtBest', false);
  id = vorlin('search open', fun, problem, limits);
end

fun = @(x) x(1) * x(1) + x(2) * x(2);
x = [0.3; 0.4];
calls = 20000;
rounds = 15;
id = open_record(fun, false);
caught = open_record(fun, true);
closure = @(X) vorlin('search evaluate', id, X);
kinds = {'vorlin(''search evaluate'', id, x)', 'closure @(X) vorlin(...)', 'former wrapper', ...
         'fun(x) alone', 'errorsAsInvalid (caught call)'};
best = Inf(1, numel(kinds));
for round = 1:rounds
  tic; for k = 1:calls, f = vorlin('search evaluate', id, x); end; best(1) = min(best(1), toc / calls);
  tic; for k = 1:calls, f = closure(x); end; best(2) = min(best(2), toc / calls);
  tic; for k = 1:calls, f = former_wrapper(id, x); end; best(3) = min(best(3), toc / calls);
  tic; for k = 1:calls, f = fun(x); end; best(4) = min(best(4), toc / calls);
  tic; for k = 1:calls, f = vorlin('search evaluate', caught, x); end; best(5) = min(best(5), toc / calls);
end
vorlin('search close', id);
vorlin('search close', caught);
fprintf('One-point evaluations through the record (fastest of %d rounds of %d calls):\n', rounds, calls);
for k = 1:numel(kinds)
  fprintf('  %-36s %7.2f us  %5.2f x the direct call\n', kinds{k}, 1e6 * best(k), best(k) / best(1));
end
