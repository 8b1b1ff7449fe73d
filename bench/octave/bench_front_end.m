% BENCH_FRONT_END  Per-evaluation time of vorlin_minimize on a trivial
% function handle, against a plain Octave loop that calls the same handle
% as many times, in the same Octave process. Prints the ratios (the bar is
% at most 1.10).
%
% Two problems are timed: 2 variables (about 1100 evaluations per call,
% where the front end's fixed cost per call, its option and argument checks,
% still shows) and 10 variables (a longer run). The plain loop is timed at
% one fixed point and at a different point per call, as a minimiser calls
% it. The host's own floor is timed too: a bare MEX loop that only calls the
% handle through feval as many times (bare_call_loop.mex), which is what
% every evaluation of a handle from a MEX module costs.
%
% Run with the module folder (build/octave), the benchmark's MEX folder
% (build/bench/octave) and this folder on the path, or:
%   cmake --build build --target run_front_end_bench

f = @(x) x(1) * x(1) + x(2) * x(2);
problems = {'2 variables', 2; '10 variables', 10};
rounds = 7;       % timings of each kind, interleaved; the fastest counts
opts = vorlin_options('Display', 'off', 'Seed', 4242);

for k = 1:rows(problems)
  n = problems{k, 2};
  x0 = repmat(0.5, 1, n);
  lb = -ones(1, n);
  ub = ones(1, n);
  [~, ~, ~, output] = vorlin_minimize(f, x0, lb, ub, opts);
  calls_per_run = output.funcCount;
  repeats = max(1, round(40000 / calls_per_run));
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

  printf('%s: %d evaluations per minimisation, %d per timing\n', problems{k, 1}, calls_per_run, total_calls);
  printf('  vorlin_minimize, per evaluation             : %.3f us\n', 1e6 * front_time / total_calls);
  printf('  plain Octave loop, per call (fixed point)   : %.3f us\n', 1e6 * plain_time / total_calls);
  printf('  plain Octave loop, per call (moving point)  : %.3f us\n', 1e6 * moving_time / total_calls);
  printf('  bare MEX feval loop, per call               : %.3f us\n', 1e6 * bare_time / total_calls);
  printf('  vorlin_minimize / plain loop (fixed point)  : %.3f (target at most 1.10)\n', front_time / plain_time);
  printf('  vorlin_minimize / plain loop (moving point) : %.3f\n', front_time / moving_time);
  printf('  vorlin_minimize / bare MEX feval loop       : %.3f\n', front_time / bare_time);
  printf('  bare MEX feval loop / plain loop (fixed)    : %.3f (the host''s floor)\n', bare_time / plain_time);
end
