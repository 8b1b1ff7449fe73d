% Multi-start: independent searches from seeds that follow from Seed and
% the start index, run one after another or in worker processes, the best
% one picked by the lowest cost and then the lowest start index.
multistart_private_path();
search = @(index, seed) standin_search(index, seed);
hex = @(runs) arrayfun(@(run) {num2hex([run.result.x; run.result.fval; run.result.status])}, runs);

% The seeds: the first is Seed itself; the others lie in 0..65535, are
% distinct from each other and from Seed modulo 65536 for every start the
% random source can tell apart, and do not depend on how many starts
% there are. A negative seed acts as its magnitude.
seeds = multistart_seeds(12345, 65536);
expect_equal(seeds(1), 12345, "the first seed");
expect_equal(numel(unique(mod(seeds, 65536))), 65536, "distinct seeds among 65536 starts");
expect_true(all(seeds(2:end) >= 0 & seeds(2:end) < 65536), "a seed outside 0..65535");
expect_equal(multistart_seeds(12345, 5), seeds(1:5), "the seeds of the first five of 5 starts");
expect_equal(multistart_seeds(-12345, 5)(2:end), seeds(2:5), "the seeds after a negative Seed");
expect_equal(multistart_seeds(2^40 + 3, 3)(2:end), multistart_seeds(3, 3)(2:end), "the seeds after a large Seed");
for bad = {0, 1.5, 65537, NaN, [2 3], "4"}
  expect_error_matching(@() multistart_seeds(1, bad{1}), "vorlin:multistart:badStarts");
end
for bad = {0.5, Inf, NaN, [1 2], "7", 1i}
  expect_error_matching(@() multistart_seeds(bad{1}, 2), "vorlin:multistart:badSeed");
end

% The best start: the lowest cost; NaN (no valid point) ranks last; among
% equal costs the lowest start index; start 1 when no start has a cost.
runs_with = @(fvals) struct("result", arrayfun(@(f) struct("fval", f), fvals, "UniformOutput", false));
cases = {
  % fvals                  best
  [3, 1, 2],               2
  [3, 1, 1],               2
  [NaN, 4, 4],             2
  [NaN, NaN],              1
  [Inf, NaN, Inf],         1
  [2, -Inf, -Inf],         2
  [0, -0],                 1
  5,                       1
};
for c = 1:rows(cases)
  expect_equal(multistart_best(runs_with(cases{c, 1})), cases{c, 2}, sprintf("the best start of %s", mat2str(cases{c, 1})));
end

% The same Seed and Starts give the same searches, bit for bit, with 1, 2
% and 8 workers; start k is the search from seed k, whoever runs it.
starts = 8;
settings = struct("Starts", starts, "Seed", 4242);
reference = [];
for workers = [1, 2, 8]
  settings.Workers = workers;
  [best, runs] = multistart_driver(search, settings);
  expect_equal([runs.start], 1:starts, sprintf("start order with %d workers", workers));
  expect_equal([runs.seed], multistart_seeds(4242, starts)', sprintf("seeds with %d workers", workers));
  expect_true(! any([runs.failed]), "a failed start with %d workers", workers);
  if workers > 1
    expect_true(numel(unique([runs.pid])) > 1 && ! any([runs.pid] == getpid()), ...
                "the starts did not run in worker processes with %d workers", workers);
  end
  if isempty(reference)
    reference = struct("best", best, "hex", {hex(runs)});
    fvals = arrayfun(@(run) run.result.fval, runs);
    expect_equal(best, find(fvals == min(fvals), 1), "the best start");
    expect_true(best != 1 && numel(unique(fvals)) > 2, "the fixture should end in different minima: %s", mat2str(fvals));
  else
    expect_equal(best, reference.best, sprintf("the best start with %d workers", workers));
    expect_equal(hex(runs), reference.hex, sprintf("the searches with %d workers", workers));
  end
end
single = standin_search(3, multistart_seeds(4242, 3)(3));
expect_equal(hex(struct("result", single)), reference.hex(3), "start 3 run on its own");

% A start whose search fails: the lowest failing start is named with its
% seed and message, after every start ran; the module stays usable.
failing_search = @(index, seed) standin_search(index, seed, struct("fail_start", [3, 5]));
for workers = [1, 2]
  expect_error_matching(@() multistart_driver(failing_search, struct("Starts", 5, "Seed", 4242, "Workers", workers)), ...
                  "vorlin:multistart:startFailed", ...
                  sprintf("start 3 of 5 \\(seed %d, on .*\\) failed, and 2 of the 5 starts failed in all: the cost function failed at start 3 \\[standin:costFailed\\]", ...
                          multistart_seeds(4242, 3)(3)));
end
[best, runs] = multistart_driver(search, struct("Starts", 2, "Seed", 4242, "Workers", 2));
expect_equal(hex(runs), reference.hex(1:2), "the searches after a failed start");

% A worker process that dies: a clear error, not a hang, and the next
% parallel call gets fresh workers.
expect_error_matching(@() multistart_driver(@(index, seed) standin_search(index, seed, struct("crash_start", 2)), ...
                                      struct("Starts", 4, "Seed", 4242, "Workers", 2)), ...
                "vorlin:multistart:workerLost", "worker process ended without returning its start");
[best, runs] = multistart_driver(search, struct("Starts", 4, "Seed", 4242, "Workers", 2));
expect_equal(hex(runs), reference.hex(1:4), "the searches after a worker died");

% A search that carries a handle to a nested function cannot be copied to
% a worker: a clear error before any start, wherever the handle hides. A
% subfunction travels.
searches = searches_with_handles();
for kind = {"nested", "in_struct", "in_cell"}
  expect_error_matching(@() multistart_driver(searches.(kind{1}), struct("Starts", 3, "Workers", 2)), ...
                        "vorlin:multistart:notCopyable", "nested function 'weighted'");
end
[best, runs] = multistart_driver(searches.subfunction, struct("Starts", 3, "Workers", 2));
expect_equal([best, arrayfun(@(run) run.result.fval, runs')], [3, -1, -2, -3], "the starts of a subfunction");
[best, runs] = multistart_driver(searches.nested, struct("Starts", 3, "Workers", 1));
expect_equal(best, 1, "the best of nested starts run one after another");

% Bad settings.
for bad = {0, 1.5, -2, NaN, "2", [1 2]}
  expect_error_matching(@() multistart_driver(search, struct("Starts", 2, "Workers", bad{1})), "vorlin:multistart:badWorkers");
end
expect_error_matching(@() multistart_driver("standin_search", struct("Starts", 2)), "vorlin:multistart:badSearch");
expect_error_matching(@() multistart_driver(search, struct("Starts", 0)), "vorlin:multistart:badStarts");
