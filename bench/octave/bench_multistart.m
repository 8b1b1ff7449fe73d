% BENCH_MULTISTART  Speed-up of vorlin_minimize with several starts in
% worker processes (UseParallel) against one worker, on a cost function
% that takes about 1 ms per evaluation. Every worker count runs the same
% starts from the same seeds, and the benchmark checks that every count
% finds the same best point, bit for bit. The figures are measured in this
% one run; other work on the machine lowers them, so the load average is
% printed with them.
%
% Run with vorlin.mex and vorlin's Octave functions (build/octave) and this
% folder on the path, and Octave's parallel package installed.

starts = 24;      % whole rounds for 1, 2, 4 and 8 workers
rounds = 2;       % timings of each worker count, interleaved; the fastest counts
worker_counts = [1, 2, 4, 8];
cores = nproc();
worker_counts = worker_counts(worker_counts <= max(cores, 1));

cost = @millisecond_cost;
x0 = [0.7, -0.6, 0.5];
lb = [-2, -2, -2];
ub = [2, 2, 2];
opts = vorlin_options("Seed", 4242, "Starts", starts, "UseParallel", true, "Display", "off", ...
                      "MaxFunctionEvaluations", 300, "Hessian", "off");

% One evaluation.
clock = tic();
for k = 1:200
  cost([0.1, 0.2, 0.3]);
end
per_evaluation = toc(clock) / 200;

% Warm up the worker processes, so that making them is not timed.
vorlin_minimize(cost, x0, lb, ub, vorlin_options(opts, "Workers", max(worker_counts)));

load_average = strtrim(fileread("/proc/loadavg"));
seconds = Inf(size(worker_counts));
reference = [];
for round = 1:rounds
  for w = 1:numel(worker_counts)
    clock = tic();
    [x, fval, ~, output] = vorlin_minimize(cost, x0, lb, ub, vorlin_options(opts, "Workers", worker_counts(w)));
    seconds(w) = min(seconds(w), toc(clock));
    point = num2hex([x, fval]);
    if isempty(reference)
      reference = point;
      search_time = mean([output.starts.elapsed]);
      evaluations = output.funcCount / starts;
    elseif ! isequal(point, reference)
      error("bench_multistart: %d workers found another best point", worker_counts(w));
    end
  end
end

printf("multi-start benchmark: %d starts of %d evaluations, %.2f ms per cost evaluation, %d processor cores\n", ...
       starts, evaluations, 1e3 * per_evaluation, cores);
printf("one search takes %.2f s on average; load average when the timings began: %s\n", search_time, load_average);
printf("%8s %10s %9s %11s\n", "workers", "seconds", "speed-up", "efficiency");
for w = 1:numel(worker_counts)
  speed_up = seconds(1) / seconds(w);
  printf("%8d %10.2f %9.2f %10.0f%%\n", worker_counts(w), seconds(w), speed_up, 100 * speed_up / worker_counts(w));
end
printf("every worker count found the same best point (start %d), bit for bit\n", output.bestStart);
