% vorlin_minimize with several starts: the best of independent searches
% from seeds that follow from Seed, one after another or in worker
% processes, with every start's result in output.starts.
f = @(x) sum(x .^ 2 + 1 - cos(6 * pi * x));
x0 = [0.7, -0.6, 0.5];
lb = [-2, -2, -2];
ub = [2, 2, 2];
base = vorlin_options("Seed", 4242, "Display", "off", "MaxFunctionEvaluations", 200, "Hessian", "off");
with = @(varargin) vorlin_options(base, varargin{:});
seeds = [4242, mod(4242 + (1:7) * 40503, 65536)];
bits = @(varargin) cellfun(@num2hex, varargin, "UniformOutput", false);
start_bits = @(output) arrayfun(@(s) bits(s.x, s.fval, s.exitflag, s.funcCount), output.starts, "UniformOutput", false);

% One after another: each start is the plain search from its seed, and the
% best is the lowest cost (the first among equal ones).
listing = option_listing();
[x, fval, exitflag, output] = vorlin_minimize(f, x0, lb, ub, with("Starts", 8));
expect_equal([output.starts.seed], seeds, "the seeds of the starts");
expect_equal([output.starts.start], 1:8, "the start indices");
for k = [1, 5]
  [xk, fk, ek, ok] = vorlin_minimize(f, x0, lb, ub, with("Seed", seeds(k)));
  expect_equal(start_bits(output){k}, bits(xk, fk, ek, ok.funcCount), sprintf("start %d against its plain search", k));
end
fvals = [output.starts.fval];
expect_true(numel(unique(fvals)) > 2, "the starts should end in different minima: %s", mat2str(fvals));
best = find(fvals == min(fvals), 1);
expect_true(best != 1, "the fixture should not have its best at start 1");
expect_equal(output.bestStart, best, "the best start");
expect_equal(bits(x, fval, exitflag), bits(output.starts(best).x, output.starts(best).fval, output.starts(best).exitflag), ...
             "x, fval and exitflag of the best start");
expect_equal(size(x), size(x0), "the shape of x");
expect_equal(output.funcCount, sum([output.starts.funcCount]), "evaluations of every start together");
expect_equal(output.seed, 4242, "output.seed");
expect_true(strncmp(output.message, sprintf("Best of 8 starts: start %d (seed %d). ", best, seeds(best)), 40), ...
            "the message names the best start: %s", output.message);
expect_equal(option_listing(), listing, "the module's options after the starts");
serial = struct("x", {bits(x, fval, exitflag)}, "starts", {start_bits(output)});

% One start repeats the plain search.
[x1, f1] = vorlin_minimize(f, x0, lb, ub, with("Starts", 1));
[xp, fp] = vorlin_minimize(f, x0, lb, ub, base);
expect_equal(bits(x1, f1), bits(xp, fp), "one start against the plain search");

% In parallel: the same starts and the same best point, bit for bit, with
% 1, 2 and 8 workers.
for workers = [1, 2, 8]
  [x, fval, exitflag, output] = vorlin_minimize(f, x0, lb, ub, with("Starts", 8, "UseParallel", true, "Workers", workers));
  expect_equal(bits(x, fval, exitflag), serial.x, sprintf("the best point with %d workers", workers));
  expect_equal(start_bits(output), serial.starts, sprintf("every start with %d workers", workers));
end
expect_equal(option_listing(), listing, "the module's options after the parallel starts");

% A trace file of its own for every start.
[~, ~, ~, output] = vorlin_minimize(f, x0, lb, ub, with("Starts", 3, "UseParallel", true, "Workers", 3, "TraceFile", "multi.log"));
expect_equal({output.starts.output}{3}.traceFile, "multi_start3.log", "the trace file of start 3");
expect_equal(arrayfun(@(k) exist(sprintf("multi_start%d.log", k), "file"), 1:3), [2, 2, 2], "the starts' trace files");
expect_equal(exist("multi.log", "file"), 0, "a trace file of the whole call");

% A cost function that fails: its message reaches the caller, with the
% start, and the module stays as it was.
failing = @(x) error("my:cost", "the cost failed at %g", x(1));
for parallel = [false, true]
  expect_error_matching(@() vorlin_minimize(failing, x0, lb, ub, with("Starts", 4, "UseParallel", parallel, "Workers", 2)), ...
                        "vorlin:multistart:startFailed", ...
                        "start 1 of 4 \\(seed 4242, .*4 of the 4 starts failed in all: .*the cost failed at .*\\[my:cost\\]");
end
expect_equal(option_listing(), listing, "the module's options after a failing cost");

% The options of the starts, checked by vorlin_minimize before any
% evaluation (vorlin_options checks them too).
global FRONT_CALLS
FRONT_CALLS = 0;
raw = @(varargin) with_fields(base, varargin{:});
long_name = [repmat("t", 1, 70), ".log"];
cases = {
  % options                                             identifier                  message fragment
  raw("Starts", 0),                                     "vorlin:badOptionValue",    "option Starts must be a whole number from 1 to 65536"
  raw("Starts", 2.5),                                   "vorlin:badOptionValue",    "option Starts must be"
  raw("Starts", 65537),                                 "vorlin:badOptionValue",    "option Starts must be"
  raw("Workers", 0),                                    "vorlin:badOptionValue",    "option Workers must be a whole number of processes"
  raw("Workers", Inf),                                  "vorlin:badOptionValue",    "option Workers must be"
  raw("UseParallel", 2),                                "vorlin:badOptionValue",    "option UseParallel must be true or false"
  raw("UseParallel", "yes"),                            "vorlin:badOptionValue",    "option UseParallel must be true or false"
  raw("Cluster", {"node1"}),                            "vorlin:badOptionValue",    "option Cluster must be a connections object of pconnect"
  raw("ClusterTimeout", 0),                             "vorlin:badOptionValue",    "option ClusterTimeout must be a positive number"
  raw("Starts", 2, "OutputFcn", @record_state),         "vorlin:badOptionValue",    "OutputFcn and PlotFcn follow a single search"
  raw("UseParallel", true, "PlotFcn", @record_state),   "vorlin:badOptionValue",    "OutputFcn and PlotFcn follow a single search"
  raw("Starts", 10, "TraceFile", long_name),            "vorlin:traceFileTooLong",  "the trace of start 10 would be"
};
for k = 1:rows(cases)
  expect_error_matching(@() vorlin_minimize(@counting_front_cost, x0, lb, ub, cases{k, 1}), cases{k, 2}, ...
                        regexptranslate("escape", cases{k, 3}));
end
expect_equal(FRONT_CALLS, 0, "evaluations before the options were refused");
