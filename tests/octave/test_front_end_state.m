% vorlin_minimize leaves the module's persistent options exactly as it found
% them, however the run ends: normally, stopped at a limit, by an error in
% fun (whose message reaches the caller) or in an OutputFcn, and when it is
% called from inside a cost function. The module stays usable afterwards.

vorlin("reset");
vorlin("set", "rand_seed", 4242);
vorlin("set", "delta_x", 0.00123);
vorlin("set", "limit_acceptances", 77);
vorlin("set", "use_rejected_cost", 1);
vorlin("set", "qox_out_file", "persistent.log");
before = option_listing();
x0 = [0.9 -0.6];
lb = [-1 -1];
ub = [1 1];
engine = struct("delta_x", 0.5, "limit_acceptances", 500, "use_rejected_cost", 0);

% Runs that end normally or at a limit, with engine options and a seed.
endings = {
  struct("Display", "off")
  struct("Display", "off", "Engine", engine, "Seed", 5)
  struct("Display", "off", "MaxFunctionEvaluations", 30, "TraceFile", "front.log")
  struct("Display", "off", "ObjectiveLimit", 0.1)
};
for k = 1:numel(endings)
  vorlin_minimize(@(x) sum(x .^ 2), x0, lb, ub, endings{k});
  expect_equal(option_listing(), before, sprintf("the options after run %d", k));
end
expect_true(! exist("persistent.log", "file"), "the module's own trace file was not used");

% Errors: in fun at once, in fun during the run, in an OutputFcn. The
% caller sees the error of fun itself.
global FRONT_CALLS
failing = {
  % fun                                   options                                                      message
  @(x) error("my:cost", "cost broke"),    struct("Display", "off"),                                    "cost broke"
  @failing_late_cost,                     struct("Display", "off", "Engine", engine),                  "broke at call 300"
  @(x) sum(x .^ 2),                       struct("Display", "off", "OutputFcn", @(x, v, s) error("out broke")), "out broke"
};
for k = 1:rows(failing)
  FRONT_CALLS = 0;
  try
    vorlin_minimize(failing{k, 1}, x0, lb, ub, failing{k, 2});
    error("run %d did not fail", k);
  catch err
    expect_true(! isempty(strfind(err.message, failing{k, 3})), "the error of case %d: %s", k, err.message);
  end
  expect_equal(option_listing(), before, sprintf("the options after failing run %d", k));
  [x, fval, exitflag] = vorlin_minimize(@(x) sum(x .^ 2), x0, lb, ub, struct("Display", "off"));
  expect_true(exitflag == 0 && fval < 1e-6, "a run after failing run %d: exitflag %d", k, exitflag);
end

% Nested use: vorlin_minimize inside the cost function of vorlin_minimize
% and of the raw command. The outer run goes on and both give results.
global NESTED_FRONT
NESTED_FRONT = struct("done", false);
[x, fval, exitflag] = vorlin_minimize(@nesting_front_cost, x0, lb, ub, struct("Display", "off"));
expect_true(exitflag == 0 && all(abs(x - 0.25) < 1e-3), "the outer run: %s", mat2str(x));
expect_true(NESTED_FRONT.exitflag != -2 && all(abs(NESTED_FRONT.x - 0.5) < 0.05), ...
            "the inner run: %s", mat2str(NESTED_FRONT.x));
expect_equal(option_listing(), before, "the options after nested runs");

NESTED_FRONT = struct("done", false);
vorlin("set", "qox_out_file", "raw.log");
raw_before = option_listing();
[c, xr, ~, ~, status] = vorlin("minimize", "nesting_front_raw_cost", [0.9; -0.6], [-1; -1], [1; 1], [-1; -1]);
expect_true(NESTED_FRONT.done && NESTED_FRONT.exitflag != -2, "the inner run inside a raw run");
expect_true(status(1) <= 3 && c < 1e-3, "the raw outer run: status %d, cost %g", status(1), c);
% The raw run advanced the seed as it always does; everything else stands.
after = strsplit(option_listing(), "\n");
expected = strsplit(raw_before, "\n");
expect_equal(after(2:end), expected(2:end), "the options after the raw run with a nested front-end run");
