% BENCH_FRONT_END  Per-evaluation time of vorlin_minimize on a trivial
% function handle, against a plain Octave loop that calls the same handle
% as many times, in the same Octave process. Prints the ratios (the bar is
% at most 1.10).
%
% Two problems are timed: 2 variables (about 1100 evaluations per call,
% where the front end's fixed cost per call, its option and argument checks,
% still shows) and 10 variables (a longer run). The bar is against the
% plain loop at one fixed point: the same handle called as many times, with
% x in x0's shape, as vorlin_minimize calls it. A loop that takes a
% different point out of a matrix per call, as a minimiser moves, is printed
% beside it for reference only (its indexing slows the loop, so that ratio
% is the kinder one). The host's own floor is timed too: a bare MEX loop
% that only calls the handle through feval as many times (bare_call_loop.mex),
% which is what every evaluation of a handle from a MEX module costs.
%
% Run with the module folder (build/octave), the benchmark's MEX folder
% (build/bench/octave) and this folder on the path, or:
%   cmake --build build --target run_front_end_bench

f = @(x) x(1) * x(1) + x(2) * x(2);
problems = {'2 variables', 2; '10 variables', 10};
% Each timing is one minimisation (or as many plain calls), short enough
% that a burst of load on a shared machine spoils only a few of them; the
% kinds are interleaved and the fastest timing of each kind counts.
opts = vorlin_options('Display', 'off', 'Seed', 4242);

for k = 1:rows(problems)
  n = problems{k, 2};
  x0 = repmat(0.5, 1, n);
  lb = -ones(1, n);
  ub = ones(1, n);
  [~, ~, ~, output] = vorlin_minimize(f, x0, lb, ub, opts);
  calls_per_run = output.funcCount;
  repeats = 1;
  rounds = max(15, min(100, round(200000 / calls_per_run)));
  total_calls = repeats * calls_per_run;
  points = lb' + (ub' - lb') .* rand(n, total_calls);

  front_time = Inf;
  plain_time = Inf;
  moving_time = Inf;
  bare_time = Inf;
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

    tic;
    bare_call_loop(f, total_calls, x0);
    bare_time = min(bare_time, toc);
  end

  printf('%s: %d evaluations per minimisation, %d per timing, fastest of %d interleaved rounds\n', ...
         problems{k, 1}, calls_per_run, total_calls, rounds);
  printf('  vorlin_minimize, per evaluation             : %.3f us\n', 1e6 * front_time / total_calls);
  printf('  plain Octave loop, per call (fixed point)   : %.3f us\n', 1e6 * plain_time / total_calls);
  printf('  plain Octave loop, per call (moving point)  : %.3f us\n', 1e6 * moving_time / total_calls);
  printf('  bare MEX feval loop, per call               : %.3f us\n', 1e6 * bare_time / total_calls);
  printf('  THE BAR: vorlin_minimize / plain loop (fixed point) : %.3f (at most 1.10)\n', front_time / plain_time);
  printf('  vorlin_minimize / plain loop (moving point) : %.3f (reference only: that loop also takes\n', ...
         front_time / moving_time);
  printf('                                                each point out of a matrix)\n');
  printf('  vorlin_minimize / bare MEX feval loop       : %.3f (the module''s own cost per evaluation)\n', ...
         front_time / bare_time);
  printf('  bare MEX feval loop / plain loop (fixed)    : %.3f (the host''s floor: no MEX module can do better)\n', ...
         bare_time / plain_time);
end
