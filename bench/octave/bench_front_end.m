% BENCH_FRONT_END  The cost of vorlin_minimize per evaluation, against the
% host's floor: a bare MEX loop (bare_call_loop.mex) that calls the same
% function handle through feval as many times, with x in x0's shape, in the
% same Octave process. That loop is what every evaluation of a handle from
% any MEX module costs; the ratio is what vorlin adds to it.
%
% Three calls are timed, each against the floor for its own count of
% evaluations, with their bars:
%   10 variables, the default budget           at most 1.10
%    2 variables, the default budget           at most 1.25
%    2 variables, a budget of 1,000            at most 1.30 (the fixed cost of
%                                              a call shows here)
% A plain Octave loop over the same handle is printed beside them for
% reference. Each timing is one call (or as many bare calls), short enough
% that a burst of load on a shared machine spoils only a few of them; the
% kinds are interleaved and the fastest timing of each counts.
%
% Run with the module folder (build/octave), the benchmark's MEX folder
% (build/bench/octave) and this folder on the path, or:
%   cmake --build build --target run_front_end_bench

f = @(x) x(1) * x(1) + x(2) * x(2);
%        name                         n   budget  bar
calls = {'10 variables',              10, [],     1.10
         '2 variables',                2, [],     1.25
         '2 variables, budget 1,000',  2, 1000,   1.30};
quiet = vorlin_options('Display', 'off', 'Seed', 4242);

fprintf('%-28s %11s %11s %11s %11s %9s %6s\n', 'call', 'evaluations', 'vorlin us', 'floor us', ...
        'plain us', 'ratio', 'bar');
for k = 1:size(calls, 1)
  [name, n, budget, bar] = calls{k, :};
  opts = quiet;
  if ~isempty(budget)
    opts.MaxFunctionEvaluations = budget;
  end
  x0 = repmat(0.5, 1, n);
  lb = -ones(1, n);
  ub = ones(1, n);
  [~, ~, ~, output] = vorlin_minimize(f, x0, lb, ub, opts);
  count = output.funcCount;
  rounds = max(15, min(100, round(200000 / count)));
  front = Inf;
  floor_time = Inf;
  plain = Inf;
  for timing = 1:rounds
    tic;
    vorlin_minimize(f, x0, lb, ub, opts);
    front = min(front, toc);
    tic;
    bare_call_loop(f, count, x0);
    floor_time = min(floor_time, toc);
    tic;
    for c = 1:count
      cost = f(x0);
    end
    plain = min(plain, toc);
  end
  fprintf('%-28s %11d %11.3f %11.3f %11.3f %9.3f %6.2f\n', name, count, 1e6 * front / count, ...
          1e6 * floor_time / count, 1e6 * plain / count, front / floor_time, bar);
end
fprintf(['ratio: vorlin_minimize per evaluation over the bare MEX feval loop (the host''s floor), ', ...
         'fastest of interleaved rounds\n']);

% For reference: the engine alone, one raw annealing run of 10 variables
% with the same cost as a named function (two_squares, against the bare
% loop over that name), sized and cooled as the front end's first run of a long search,
% with its trace to the null device. Its ratio is what the engine's own
% work per state (a draw from the generating distribution for every
% variable, the acceptance test) adds to the floor, and so the least that a
% search made of annealing runs can cost at this n.
n = 10;
states = 20000;
x0 = repmat(0.5, n, 1);
span = log(1 / 1e-3);
c = span / (states ^ (1 / n) - 1);
vorlin('reset');
settings = {'temperature_anneal_scale', 1; 'temperature_ratio_scale', exp(-c); ...
            'initial_parameter_temperature', min(1e6, exp(c)); 'limit_generated', states; ...
            'limit_acceptances', 0; 'qox_out_file', '/dev/null'; 'rand_seed', 4242};
for k = 1:size(settings, 1)
  vorlin('set', settings{k, :});
end
% the evaluations of the run, counted once (the same seed repeats them)
global TWO_SQUARES_CALLS
TWO_SQUARES_CALLS = 0;
vorlin('minimize', 'counting_two_squares', x0, -ones(n, 1), ones(n, 1), -ones(n, 1));
count = TWO_SQUARES_CALLS;
engine_time = Inf;
floor_time = Inf;
for timing = 1:15
  vorlin('set', 'rand_seed', 4242);
  tic;
  vorlin('minimize', 'two_squares', x0, -ones(n, 1), ones(n, 1), -ones(n, 1));
  engine_time = min(engine_time, toc);
  tic;
  bare_call_loop('two_squares', count, x0);
  floor_time = min(floor_time, toc);
end
vorlin('reset');
fprintf('%-28s %11d %11.3f %11.3f %11s %9.3f %6s\n', 'engine alone, 10 variables', count, ...
        1e6 * engine_time / count, 1e6 * floor_time / count, '', engine_time / floor_time, '-');
