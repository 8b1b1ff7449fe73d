function runs = multistart_local(search, seeds, workers)
  % MULTISTART_LOCAL  Run every start of a multi-start search on this
  % machine.
  %
  %   runs = multistart_local(search, seeds, workers)
  %
  % Start k runs search(k, seeds(k)), one after another when workers is 1,
  % or in that many worker processes (see __vorlin_run_starts__). runs is a
  % column struct array in start order. A worker process that dies raises
  % vorlin:multistart:workerLost.
  runs = __vorlin_run_starts__(search, 1:numel(seeds), seeds, workers);
end
