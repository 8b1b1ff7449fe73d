% BENCH_FRONT_END  Per-evaluation time of vorlin_minimize on a trivial
% function handle, against a plain Octave loop that calls the same handle
% as many times, in the same Octave process. Prints the ratios (the bar is
% at most 1.10).
%
% Two run lengths are timed: the default run (about 1100 evaluations, where
% the front end's fixed cost per call, about a millisecond of option and
% argument checks, still shows) and a long run (limit_acceptances 20000),
% where the per-evaluation cost alone shows. The plain loop is timed at one
% fixed point and at a different point per call (as a minimiser calls it).
%
% Run with the built module folder (build/octave) and this folder on the
% path, or: cmake --build build --target run_front_end_bench

f = @(x) x(1) * x(1) + x(2) * x(2);
x0 = [0.9 -0.6];
lb = [-1 -1];
ub = [1 1];
kinds = {'default run', vorlin_options('Display', 'off', 'Seed', 4242);
         'long run', vorlin_options('Display', 'off', 'Seed', 4242, ...
                                    'Engine', struct('limit_acceptances', 20000), 'MaxFunctionEvaluations', Inf)};
rounds = 7;       % timings of each kind, interleaved; the fastest counts

for k = 1:rows(kinds)
  opts = kinds{k, 2};
  [~, ~, ~, output] = vorlin_minimize(f, x0, lb, ub, opts);
  calls_per_run = output.funcCount;
  repeats = max(1, round(40000 / calls_per_run));
  total_calls = repeats * calls_per_run;
  points = lb' + (ub' - lb') .* rand(2, total_calls);

  front_time = Inf;
  plain_time = Inf;
  moving_time = Inf;
  for timing = 1:rounds
    tic;
    for r = 1:repeats
      vorlin_minimize(f, x0, lb, ub, opts);
    end
    front_time = min(front_time, toc);

    tic;
    for c = 1:total_calls
      cost = f(x0);
    end
    plain_time = min(plain_time, toc);

    tic;
    for c = 1:total_calls
      cost = f(points(:, c));
    end
    moving_time = min(moving_time, toc);
  end

  printf('%s: %d evaluations per minimisation, %d per timing\n', kinds{k, 1}, calls_per_run, total_calls);
  printf('  vorlin_minimize, per evaluation             : %.3f us\n', 1e6 * front_time / total_calls);
  printf('  plain Octave loop, per call (fixed point)   : %.3f us\n', 1e6 * plain_time / total_calls);
  printf('  plain Octave loop, per call (moving point)  : %.3f us\n', 1e6 * moving_time / total_calls);
  printf('  vorlin_minimize / plain loop (fixed point)  : %.3f (target at most 1.10)\n', front_time / plain_time);
  printf('  vorlin_minimize / plain loop (moving point) : %.3f\n', front_time / moving_time);
end
