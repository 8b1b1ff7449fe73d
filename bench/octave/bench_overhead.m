% BENCH_OVERHEAD  Per-evaluation cost of a minimisation with a trivial .m
% cost function, against the host's floor in the same Octave process: a
% bare MEX loop that only calls the same function through mexCallMATLAB as
% many times, and a plain Octave loop calling it.
%
% The module is timed twice: with its trace in a file, as users run it, and
% with the trace sent to /dev/null, which leaves out the cost of the file
% writes (the trace is flushed after every new best cost and every report).
%
% Run with vorlin.mex, bare_call_loop.mex and this folder on the path.

x0 = [0.9; -0.6];
lower = [-1; -1];
upper = [1; 1];
types = [-1; -1];
repeats = 20;     % minimisations per timing
rounds = 9;       % timings of each kind, interleaved; the fastest counts
seed = 4242;

vorlin('reset');
vorlin('set', 'qox_out_file', 'bench_overhead.log');

% The number of evaluations of one minimisation (deterministic for a seed).
global TRIVIAL_CALLS
TRIVIAL_CALLS = 0;
vorlin('set', 'rand_seed', seed);
vorlin('minimize', 'counting_trivial_cost', x0, lower, upper, types);
calls_per_run = TRIVIAL_CALLS;
total_calls = repeats * calls_per_run;

% Seconds for `repeats` minimisations, each from the same seed.
function seconds = time_minimizations(repeats, seed, x0, lower, upper, types)
  tic;
  for r = 1:repeats
    vorlin('set', 'rand_seed', seed);
    vorlin('minimize', 'trivial_cost', x0, lower, upper, types);
  end
  seconds = toc;
end

module_time = Inf;
module_null_time = Inf;
bare_time = Inf;
plain_time = Inf;
for round = 1:rounds
  module_time = min(module_time, time_minimizations(repeats, seed, x0, lower, upper, types));

  vorlin('set', 'qox_out_file', '/dev/null');
  module_null_time = min(module_null_time, time_minimizations(repeats, seed, x0, lower, upper, types));
  vorlin('set', 'qox_out_file', 'bench_overhead.log');

  tic;
  bare_call_loop('trivial_cost', total_calls, x0);
  bare_time = min(bare_time, toc);

  tic;
  for k = 1:total_calls
    [c, f] = trivial_cost(x0);
  end
  plain_time = min(plain_time, toc);
end

printf('evaluations per minimisation       : %d\n', calls_per_run);
printf('evaluations per timing             : %d\n', total_calls);
printf('module, per evaluation             : %.3f us\n', 1e6 * module_time / total_calls);
printf('module, trace to /dev/null         : %.3f us\n', 1e6 * module_null_time / total_calls);
printf('bare mexCallMATLAB loop, per call  : %.3f us\n', 1e6 * bare_time / total_calls);
printf('plain Octave loop, per call        : %.3f us\n', 1e6 * plain_time / total_calls);
printf('module / bare mexCallMATLAB loop   : %.3f (target at most 1.10)\n', module_time / bare_time);
printf('module / plain Octave loop         : %.3f\n', module_time / plain_time);
printf('module, trace to /dev/null / bare  : %.3f\n', module_null_time / bare_time);
