function runs = multistart_local(search, seeds, workers)
  % MULTISTART_LOCAL  Run the starts of a multi-start search on this
  % machine.
  %
  %   runs = multistart_local(search, seeds, workers)
  %
  % Start k runs search(k, seeds(k)). With workers 1 the starts run one
  % after another in this process. With more, they run in that many worker
  % processes of the parallel package's parcellfun (at most one per start
  % and per processor core), each start handed to the next idle worker.
  % runs is a column struct array in start order (see __vorlin_run_start__).
  %
  % The workers are copies of this Octave process made when parcellfun
  % first needs them, and parcellfun keeps them for later calls: they see
  % this process's path, working folder and loaded modules, but not what
  % changed in this process after they were made. A search therefore sets
  % every module option it depends on itself.
  %
  % A worker process that ends without returning its start (it crashed or
  % was killed) ends the call with the error vorlin:multistart:workerLost.
  starts = numel(seeds);
  run_start = @__vorlin_run_start__;
  one_start = @(index, seed) run_start(search, index, seed);
  indices = num2cell((1:starts)');
  if workers <= 1 || starts == 1
    runs = cellfun(one_start, indices, num2cell(seeds(:)), "UniformOutput", false);
    runs = vertcat(runs{:});
    return;
  end
  multistart_require_parallel();
  try
    runs = parcellfun(min(workers, starts), one_start, indices, num2cell(seeds(:)), ...
                      "UniformOutput", false, "VerboseLevel", 0);
  catch err
    error("vorlin:multistart:workerLost", ...
          "multistart: a worker process ended without returning its start (it crashed or was killed): %s", ...
          err.message);
  end
  runs = multistart_collect(runs, starts);
end
