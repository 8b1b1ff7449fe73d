% BENCH_MULTISTART  Speed-up of a multi-start search in worker processes
% against one worker, on a cost function that takes about 1 ms per
% evaluation. Every worker count runs the same starts from the same seeds,
% and the benchmark checks that every count finds the same best point, bit
% for bit. The figures are measured in this one run; other work on the
% machine lowers them.
%
% Run with vorlin.mex, vorlin's Octave functions and this folder on the
% path, and Octave's parallel package installed.

starts = 24;      % whole rounds for 1, 2, 4 and 8 workers
rounds = 2;       % timings of each worker count, interleaved; the fastest counts
seed = 4242;
worker_counts = [1, 2, 4, 8];
cores = nproc();
worker_counts = worker_counts(worker_counts <= max(cores, 1));

% One evaluation, and the evaluations of one search.
clock = tic();
for k = 1:200
  millisecond_cost([0.1; 0.2; 0.3]);
end
per_evaluation = toc(clock) / 200;

run_search = @(index, seed) millisecond_search(index, seed);
settings = struct("Starts", starts, "Seed", seed);

% Warm up the worker processes, so that making them is not timed.
settings.Workers = max(worker_counts);
multistart_driver(run_search, settings);

load_average = strtrim(fileread("/proc/loadavg"));
seconds = Inf(size(worker_counts));
reference = [];
for round = 1:rounds
  for w = 1:numel(worker_counts)
    settings.Workers = worker_counts(w);
    clock = tic();
    [best, runs] = multistart_driver(run_search, settings);
    seconds(w) = min(seconds(w), toc(clock));
    point = num2hex([runs(best).result.x; runs(best).result.fval]);
    if isempty(reference)
      reference = point;
      search_time = mean([runs.elapsed]);
    elseif ! isequal(point, reference)
      error("bench_multistart: %d workers found another best point", worker_counts(w));
    end
  end
end

printf("multi-start benchmark: %d starts, %.2f ms per cost evaluation, %d processor cores\n", ...
       starts, 1e3 * per_evaluation, cores);
printf("one search takes %.2f s on average; load average when the timings began: %s\n", search_time, load_average);
printf("%8s %10s %9s %11s\n", "workers", "seconds", "speed-up", "efficiency");
for w = 1:numel(worker_counts)
  speed_up = seconds(1) / seconds(w);
  printf("%8d %10.2f %9.2f %10.0f%%\n", worker_counts(w), seconds(w), speed_up, 100 * speed_up / worker_counts(w));
end
printf("every worker count found the same best point (start %d), bit for bit\n", best);
