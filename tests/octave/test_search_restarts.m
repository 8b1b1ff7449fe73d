% 'search restarts': the annealing runs it makes one after the other, the
% pass along the axes after run 0 and the polish of a run's point (without
% integers or constraints) are the runs that the schedule makes one
% 'search anneal' each, the reference pass (axis_sweep) and the polish of
% 'search polish' with the outcome taken as budget_search takes it (the
% same points in the same order, the same phases, state and run left to
% the caller, the same trace), whichever ends the sequence: the budget, a
% polish, the stall limit, the evolution phase next, or a limit of the
% call inside a run or the pass (the cap, ObjectiveLimit, a stop request of
% the progress function), after which nothing more is evaluated. The
% record keeps the plan of the first call; later calls give the state
% alone. Bad operands are refused by name.
1;  % a script: the functions below are its own

addpath(fullfile(getenv("VORLIN_TEST_DIR"), "..", "..", "octave", "private"));

function f = logged(x, g)
  % g at x; every point is kept, in order
  global POINTS
  POINTS(:, end + 1) = x(:);
  f = g(x);
end

function [phases, state, run, kind, seed, polish_pass, polished, ended] = one_by_one(id, plan, box)
  % the contract of 'search restarts', one 'search anneal' per run, the
  % options from engine_settings_for, the pass by axis_sweep, the polish
  % by 'search polish'
  state = plan.state;
  polish_pass = false;
  polished = [];
  ended = "";
  phases = struct("start", {}, "seed", {}, "evaluations", {}, "best", {}, "engineStatus", {}, ...
                  "polishEvaluations", {}, "polishBest", {}, "bestSoFar", {});
  run = [];
  kind = "";
  seed = NaN;
  first = true;
  while state.used < plan.budget
    if state.k > 0 && ~state.swept && ~isnan(state.bestF) && plan.sweepPoints > 0
      state.swept = true;
      before = state.bestF;
      swept_to = axis_sweep(box, id, state.bestX, state.bestF, plan.sweepPoints);
      record = vorlin("search state", id);
      start_used = state.used;
      state.used = record.evaluations;
      if ~isnan(record.fval) && (isnan(state.bestF) || record.fval < state.bestF)
        state.bestF = record.fval;
        state.bestX = record.x;
      end
      phases(end + 1) = struct("start", "axes", "seed", plan.seed, "evaluations", state.used - start_used, ...
                               "best", swept_to.f, "engineStatus", NaN, "polishEvaluations", 0, ...
                               "polishBest", NaN, "bestSoFar", state.bestF);
      polish_pass = plan.polish && ~swept_to.stop && state.bestF < before && state.used < plan.budget;
      if polish_pass || ~isempty(record.stop)
        kind = "axes";
        seed = NaN;
        return;
      end
      first = false;
      continue;
    end
    if ~first && (state.evolutionPart == 2 || state.k > 0 && (isnan(state.bestF) || plan.evolution && state.evolutionPart == 0))
      break;
    end
    first = false;
    left = plan.budget - state.used;
    if state.k == 0
      share = ceil(plan.firstShare * plan.plan);
    else
      share = ceil(plan.restartShare * min(left, plan.plan));
    end
    share = min(left, max(share, plan.minRun));
    seed = plan.seed + plan.seedStep * state.k;
    if abs(seed) >= 2^53
      seed = plan.seed - plan.seedStep * state.k;
    end
    start = struct("x0", plan.x0, "share", share, "seed", seed, "engine", [], "traceFile", plan.traceFile);
    if state.k == 0
      kind = "x0";
      s = engine_settings_for(plan.n, share, "first_temperature", plan.wholeBox(1), "final_temperature", plan.wholeBox(2));
      s.user_initial_parameters = 1;
    elseif state.afterSample || mod(state.k, 2) == 1 && ~isnan(state.bestF) && ~plan.randomOnly
      state.afterSample = false;
      kind = "best";
      start.x0 = state.bestX;
      t = plan.aroundBestWarm;
      if mod(state.k, 4) == 3
        t = plan.aroundBest;
      end
      s = engine_settings_for(plan.n, share, "first_temperature", t(1), "final_temperature", t(2), ...
                              "cost_ratio", plan.costRatio);
      s.user_initial_parameters = 1;
    else
      kind = "random";
      s = engine_settings_for(plan.n, share, "first_temperature", plan.fromRandom(1), ...
                              "final_temperature", plan.fromRandom(2));
      s.user_initial_parameters = 0;
    end
    for name = fieldnames(plan.engine)'
      s.(name{1}) = plan.engine.(name{1});
    end
    start.engine = s;
    r = vorlin("search anneal", id, start);
    used = state.used + r.evaluations;
    before = state.bestF;
    moves = ~isnan(r.fval) && (isnan(before) || r.fval <= before);
    best = before;
    if moves
      best = r.fval;
    end
    stalled = 0;
    if ~isnan(before) && ~(before - best > plan.functionTolerance * (1 + abs(best)))
      stalled = state.stalled + 1;
    end
    ends = r.engineStatus == 7 || ~any(strcmp(r.ended, {"engine", "share"}));
    to_polish = plan.polish && ~isnan(r.fval) && used < plan.budget && (isnan(before) || r.fval < before);
    if ~ends && to_polish && plan.polishInside
      share = min(plan.budget - used, plan.polishCap);
      idx = find(box.ub > box.lb);
      stopped_in = false;
      p = struct("x", r.x, "f", r.fval, "used", 0, "iterations", 0, "reason", "", "sawInvalid", false);
      if ~isempty(idx)
        try
          [p.x, p.f, p.used, p.iterations, p.reason, p.sawInvalid] = vorlin("search polish", id, ...
              struct("x", r.x, "f", r.fval, "index", idx, "lower", box.lb, "upper", box.ub, ...
                     "width", box.ub(idx) - box.lb(idx), "budget", share, "tolf", plan.functionTolerance));
        catch err
          if ~strcmp(err.identifier, "vorlin:searchStop")
            rethrow(err);
          end
          stopped_in = true;
        end
        if ~stopped_in && (p.sawInvalid && p.used < share || strcmp(p.reason, "no descent"))
          run = r;
          polished = p;
          return;
        end
      end
      state.lastStatus = r.engineStatus;
      if moves
        state.bestF = best;
        state.bestX = r.x;
      end
      record = vorlin("search state", id);
      polish_used = record.evaluations - used;
      state.used = record.evaluations;
      if ~isnan(record.fval) && (isnan(state.bestF) || record.fval < state.bestF)
        state.bestF = record.fval;
        state.bestX = record.x;
      end
      polish_best = p.f;
      if stopped_in
        polish_best = state.bestF;
      end
      phases(end + 1) = struct("start", kind, "seed", seed, "evaluations", r.evaluations, "best", r.fval, ...
                               "engineStatus", r.engineStatus, "polishEvaluations", polish_used, ...
                               "polishBest", polish_best, "bestSoFar", state.bestF);
      kind = "";
      seed = NaN;
      if ~isempty(record.stop)
        ended = record.stop;
        return;
      end
      state.k = state.k + 1;
      if state.evolutionPart == 1
        state.evolutionPart = 2;
      end
      if r.evaluations + polish_used == 0
        ended = "engine";
        return;
      end
      state.stalled = (~isnan(before) && ~(before - state.bestF > plan.functionTolerance * (1 + abs(state.bestF)))) ...
                      * (state.stalled + 1);
      state.invalidRuns = (r.engineStatus == 4) * (state.invalidRuns + 1);
      if state.stalled >= plan.stallLimit
        ended = "stall";
        if state.invalidRuns >= state.stalled
          ended = "engine";
        end
        return;
      end
      continue;
    end
    if ends || to_polish || r.evaluations == 0 || stalled >= plan.stallLimit
      run = r;
      return;
    end
    state.used = used;
    state.lastStatus = r.engineStatus;
    if moves
      state.bestF = best;
      state.bestX = r.x;
    end
    phases(end + 1) = struct("start", kind, "seed", seed, "evaluations", r.evaluations, "best", r.fval, ...
                             "engineStatus", r.engineStatus, "polishEvaluations", 0, "polishBest", NaN, ...
                             "bestSoFar", state.bestF);
    state.k = state.k + 1;
    if state.evolutionPart == 1
      state.evolutionPart = 2;
    end
    state.stalled = stalled;
    state.invalidRuns = (r.engineStatus == 4) * (state.invalidRuns + 1);
  end
  kind = "";
  seed = NaN;
end

function [calls, record, trace] = drive(g, box, limits, plan, by_module)
  % calls of the command (or of one_by_one) until a run left to the caller
  % ends the sequence or the budget is spent; a run left to the caller is
  % taken as the schedule takes one it does not polish
  global POINTS
  POINTS = zeros(numel(box.lb), 0);
  if ~isempty(plan.traceFile) && exist(plan.traceFile, "file")
    delete(plan.traceFile);
  end
  id = vorlin("search open", @(x) logged(x, g), box, limits);
  calls = {};
  for call = 1:20
    if by_module && call == 1
      made = vorlin("search restarts", id, plan);
    elseif by_module
      made = vorlin("search restarts", id, plan.state);   % the record keeps the plan
    else
      [made.phases, made.state, made.run, made.kind, made.seed, made.polishPass, made.polished, made.ended] = ...
          one_by_one(id, plan, box);
    end
    calls{end + 1} = made;
    state = made.state;
    if ~isempty(made.ended)
      break;
    end
    if isempty(made.run)
      if state.used >= plan.budget || strcmp(made.kind, "axes") && ~isempty(vorlin("search state", id).stop)
        break;
      end
      if plan.evolution && state.evolutionPart == 0 && ~strcmp(made.kind, "axes")
        state.evolutionPart = 3;   % the caller's evolution phase was made
      end
      if state.evolutionPart == 2
        state.evolutionPart = 3;
      end
    else
      r = made.run;
      if r.engineStatus == 7 || ~any(strcmp(r.ended, {"engine", "share"})) || r.evaluations == 0
        break;
      end
      state.used = state.used + r.evaluations;
      if ~isnan(r.fval) && (isnan(state.bestF) || r.fval <= state.bestF)
        state.bestF = r.fval;
        state.bestX = r.x;
      end
      state.k = state.k + 1;
      state.stalled = 0;
      if state.used >= plan.budget
        break;
      end
    end
    plan.state = state;
  end
  record = vorlin("search close", id);
  record = rmfield(record, {"elapsed", "timeLeft"});
  record.points = POINTS;
  trace = "";
  if ~isempty(plan.traceFile)
    % the count of the trace's opens goes on from one record to the next
    trace = regexprep(fileread(plan.traceFile), "number_qox_open = \\d+", "");
  end
end

bowl = @(x) sum((x - 0.3) .^ 2);
function f = walled(x)
  % a bowl whose minimum lies past an edge of invalid points
  f = sum((x - 0.3) .^ 2);
  if x(1) > 0.2
    f = NaN;
  end
end
rastrigin = @(x) 10 * numel(x) + sum(x .^ 2 - 10 * cos(2 * pi * x));
box2 = struct("lb", [-1; -1], "ub", [1; 1], "types", [-1; -1], "outputs", 1, "asRow", false, ...
              "errorsAsInvalid", false);
% an integer variable and a fixed one among three moving reals
box5 = struct("lb", [-3; -5; 2; -1; -1], "ub", [3; 5; 2; 1; 1], "types", [-1; 1; -1; -1; -1], "outputs", 1, ...
              "asRow", true, "errorsAsInvalid", false);
box10 = struct("lb", -5 * ones(10, 1), "ub", 5 * ones(10, 1), "types", -ones(10, 1), "outputs", 1, ...
               "asRow", false, "errorsAsInvalid", false);
free = struct("maxEvaluations", Inf, "maxTime", Inf, "elapsed", 0, "objectiveLimit", -Inf, ...
              "progress", [], "progressEvery", 0, "progressAtBest", false);
state0 = @(n) struct("k", 0, "used", 0, "bestX", NaN(n, 1), "bestF", NaN, "stalled", 0, "invalidRuns", 0, ...
                     "afterSample", false, "evolutionPart", 0, "lastStatus", NaN, "swept", false);
plan_for = @(box, budget, round) struct( ...
  "n", sum(box.ub > box.lb), "x0", (box.lb + box.ub) / 2 + 0.25 * (box.ub > box.lb), "seed", 4242, ...
  "seedStep", 7919, "firstShare", 0.15, "restartShare", 0.2, "minRun", 20 * (sum(box.ub > box.lb) + 1), ...
  "plan", round, "budget", budget, "wholeBox", [1, 1e-6], "aroundBest", [1e-3, 1e-9], ...
  "aroundBestWarm", [1e-3, 1e-9], "fromRandom", [1e-4, 1e-9], "costRatio", 1, "randomOnly", false, ...
  "engine", struct(), "traceFile", "", "polish", false, "functionTolerance", 1e-6, "stallLimit", Inf, ...
  "sweepPoints", 0, "evolution", false, "polishInside", false, "polishCap", 600, "state", state0(numel(box.lb)));
p2 = plan_for(box2, 1000, 1000);
p5 = plan_for(box5, 3000, 3000);
p10 = plan_for(box10, 10000, 30000);
% the warm schedule of many variables on a long plan
p10.wholeBox = [1, 1e-3];
p10.aroundBestWarm = [1e-2, 1e-6];
p10.costRatio = 0.5;
later = p2.state;
later.k = 3;
later.used = 400;
later.bestX = [0.2; 0.4];
later.bestF = bowl(later.bestX);
later.afterSample = true;
later.stalled = 1;
later.evolutionPart = 1;
% one stalled run made, the best point near the minimum: the next run
% lowers the cost by less than the tolerance, and its polish too
near_best = setfield(setfield(setfield(setfield(setfield(setfield(p2.state, "k", 1), "used", 0), ...
                     "bestX", [0.31; 0.3]), "bestF", bowl([0.31; 0.3])), "stalled", 1), "lastStatus", 0);
stop_at = @(count) setfield(setfield(free, "progress", @(v, x) v.evaluations >= count), "progressEvery", 1);

%   name, fun, box, limits, plan changes {field, value, ...}
cases = {
  "budget spent",             bowl,      box2,  free, p2, {}
  "polish after new bests",   rastrigin, box2,  free, p2, {"polish", true}
  "stall limit",              bowl,      box2,  free, p2, {"stallLimit", 2, "functionTolerance", 1e-3}
  "evolution next",           rastrigin, box2,  free, p2, {"evolution", true}
  "pass, then evolution",     rastrigin, box2,  free, p2, {"sweepPoints", 100, "evolution", true}
  "pass, then runs",          rastrigin, box5,  free, p5, {"sweepPoints", 40}
  "pass, then a polished run", rastrigin, box5, free, p5, {"sweepPoints", 8, "polish", true}
  "pass polished",            rastrigin, box10, free, p10, {"sweepPoints", 20, "polish", true, "firstShare", 0.005}
  "polished inside",          rastrigin, box2,  free, p2, {"polish", true, "polishInside", true}
  "polished inside, stalls",  bowl,      box2,  free, p2, {"polish", true, "polishInside", true, "stallLimit", 2, "functionTolerance", 1e-3}
  "a polished run stalls",    bowl,      box2,  free, p2, {"polish", true, "polishInside", true, "stallLimit", 2, "functionTolerance", 1e-3, "state", near_best}
  "polished inside, 10 variables", rastrigin, box10, free, p10, {"polish", true, "polishInside", true, "polishCap", 2200}
  "cap inside a polish",      bowl,      box2,  setfield(free, "maxEvaluations", 160), p2, {"polish", true, "polishInside", true}
  "objective limit in a polish", bowl,   box2,  setfield(free, "objectiveLimit", 1e-12), p2, {"polish", true, "polishInside", true}
  "invalid points: the caller goes on", @walled, box2, free, p2, {"polish", true, "polishInside", true}
  "cap inside the pass",      rastrigin, box2,  setfield(free, "maxEvaluations", 250), p2, {"sweepPoints", 100}
  "stop request in the pass", rastrigin, box5,  stop_at(470), p5, {"sweepPoints", 40}
  "random only",              rastrigin, box5,  free, p5, {"randomOnly", true}
  "integer and fixed",        rastrigin, box5,  free, p5, {"polish", true, "stallLimit", 3}
  "warm, many variables",     rastrigin, box10, free, p10, {}
  "after a sample",           bowl,      box2,  free, p2, {"state", later}
  "engine options",           rastrigin, box2,  free, p2, {"engine", struct("limit_invalid", 7, "temperature_anneal_scale", 3, "reanneal_cost", 0)}
  "trace file",               rastrigin, box2,  free, p2, {"traceFile", "restarts.log", "polish", true}
  "unbounded budget",         rastrigin, box2,  setfield(free, "maxEvaluations", 700), p2, {"budget", Inf}
  "cap inside a run",         rastrigin, box5,  setfield(free, "maxEvaluations", 1234), p5, {}
  "objective limit",          bowl,      box2,  setfield(free, "objectiveLimit", 1e-4), p2, {}
  "stop request",             rastrigin, box2,  stop_at(333), p2, {}
};
for c = 1:rows(cases)
  [name, g, box, limits, plan, changes] = cases{c, :};
  for j = 1:2:numel(changes)
    plan.(changes{j}) = changes{j + 1};
  end
  [by_module, record, trace] = drive(g, box, limits, plan, true);
  [one_each, want_record, want_trace] = drive(g, box, limits, plan, false);
  expect_equal(numel(by_module), numel(one_each), [name ": the calls"]);
  for k = 1:numel(one_each)
    expect_equal(by_module{k}, one_each{k}, sprintf("%s: call %d", name, k));
  end
  expect_equal(record, want_record, [name ": the record and every point evaluated"]);
  expect_equal(trace, want_trace, [name ": the trace"]);
  expect_true(size(record.points, 2) == record.evaluations, [name ": every evaluation called fun once"]);
  expect_true(record.evaluations > 0, [name ": runs were made"]);
  if ~isempty(record.stop)
    % nothing was evaluated once the call stopped
    last = by_module{end};
    expect_true(~isempty(last.run) && strcmp(last.run.ended, record.stop) || strcmp(last.kind, "axes") ...
                || strcmp(last.ended, record.stop), ...
                [name ": the stop ends the sequence"]);
  end
end

% A pass that lowers the best cost with polish on is left to the caller.
made = drive(rastrigin, box10, free, setfield(setfield(setfield(p10, "sweepPoints", 20), "polish", true), ...
                                               "firstShare", 0.005), true);
expect_true(strcmp(made{2}.kind, "axes") && made{2}.polishPass && isempty(made{2}.run) ...
            && strcmp(made{2}.phases(end).start, "axes"), "the pass left to polish");

% A polished run that stalls ends the search in the module; a polish that
% meets invalid points is left to the caller with the iterations made.
inside = setfield(setfield(p2, "polish", true), "polishInside", true);
made = drive(bowl, box2, free, setfield(setfield(setfield(inside, "stallLimit", 2), "functionTolerance", 1e-3), ...
                                        "state", near_best), true);
last = made{end};
expect_true(strcmp(last.ended, "stall") && numel(last.phases) == 1 && last.phases(1).polishEvaluations > 0 ...
            && isempty(last.run), "a polished run that stalls ends the search here");
made = drive(@walled, box2, free, inside, true);
left = made{1};
expect_true(~isempty(left.run) && left.polished.sawInvalid && left.polished.used > 0 && strcmp(left.kind, "x0") ...
            && isempty(left.phases) && left.state.used == 0, "a polish that met invalid points is left to the caller");

% The limits end the sequence inside a run, and the stop is the record's.
[made, record] = drive(rastrigin, box5, setfield(free, "maxEvaluations", 1234), p5, true);
expect_equal({made{end}.run.ended, record.evaluations}, {"MaxFunctionEvaluations", 1234}, "the cap");
[made, record] = drive(rastrigin, box2, stop_at(333), p2, true);
expect_equal({made{end}.run.ended, record.evaluations}, {"stopRequest", 333}, "the stop request");
[made, record] = drive(bowl, box2, setfield(free, "objectiveLimit", 1e-4), p2, true);
expect_equal({made{end}.run.ended, record.stop}, {"ObjectiveLimit", "ObjectiveLimit"}, "the objective limit");
expect_true(record.fval <= 1e-4 && bowl(record.points(:, end)) == record.fval, ...
            "the objective limit: the last point evaluated reached it");

% A stopped record runs nothing: the run left to the caller has no
% evaluations.
id = vorlin("search open", bowl, box2, setfield(free, "maxEvaluations", 0));
made = vorlin("search restarts", id, p2);
expect_equal({numel(made.phases), made.run.evaluations, made.run.ended, made.kind, made.seed}, ...
             {0, 0, "MaxFunctionEvaluations", "x0", 4242}, "a record stopped before the first run");
expect_equal(made.state, p2.state, "the state is the caller's");
vorlin("search discard", id);

% Bad operands, each named.
id = vorlin("search open", bowl, box2, free);
bad_state = p2.state;
bad_state.bestF = 1;
%   field, value, message
refused = {
  "n",            -1,              "plan.n must be a whole number >= 0."
  "x0",           [0; 0; 0],       "plan.x0 must be a real double column of 2 finite values."
  "seed",         2^53,            "plan.seed must be a whole number of magnitude below 2^53."
  "seedStep",     0.5,             "plan.seedStep must be a whole number >= 0."
  "firstShare",   0,               "plan.firstShare must be a positive finite real double scalar."
  "plan",         Inf,             "plan.plan must be a positive finite real double scalar."
  "budget",       -1,              "plan.budget must be a real double scalar >= 0 (Inf for none)."
  "wholeBox",     [1, 0],          "plan.wholeBox must be a real double pair [first, final] of positive finite temperatures."
  "fromRandom",   [1; 1e-3],       "plan.fromRandom must be a real double pair [first, final] of positive finite temperatures."
  "randomOnly",   2,               "plan.randomOnly must be a logical scalar."
  "engine",       [],              "plan.engine must be a 1x1 struct of engine options (\"set\" names)."
  "engine",       struct("no_such", 1), "plan.engine.no_such: The option name is invalid."
  "engine",       struct("limit_invalid", "a"), "plan.engine.limit_invalid: The second operand must be real."
  "traceFile",    repmat("a", 1, 80), "plan.traceFile must be a name of at most 79 characters."
  "stallLimit",   0,               "plan.stallLimit must be a whole number >= 1 or Inf."
  "sweepPoints",  1,               "plan.sweepPoints must be 0 or a whole number >= 2."
  "polishInside", "yes",           "plan.polishInside must be a logical scalar."
  "polishCap",    -1,              "plan.polishCap must be a whole number >= 0."
  "evolution",    [],              "plan.evolution must be a logical scalar."
  "state",        rmfield(p2.state, "swept"), "plan.state.swept is missing."
  "state",        1,               "plan.state must be a 1x1 struct."
  "state",        rmfield(p2.state, "used"), "plan.state.used is missing."
  "state",        setfield(p2.state, "k", 1.5), "plan.state.k must be a whole number >= 0."
  "state",        bad_state,       "plan.state.bestX must be a real double column of 2 values, finite unless bestF is NaN."
  "state",        setfield(p2.state, "evolutionPart", 4), "plan.state.evolutionPart must be 0, 1, 2 or 3."
};
for k = 1:rows(refused)
  [field, value, message] = refused{k, :};
  expect_vorlin_error(@() vorlin("search restarts", id, setfield(p2, field, value)), ["Error: 'search restarts': " message]);
end
expect_vorlin_error(@() vorlin("search restarts", id, rmfield(p2, "minRun")), "Error: 'search restarts': plan.minRun is missing.");
expect_vorlin_error(@() vorlin("search restarts", id), "Error: 'search restarts': it expects the record id and plan.");
expect_vorlin_error(@() vorlin("search restarts", id + 100, p2), sprintf("Error: 'search restarts': there is no search record %d.", id + 100));
% the state alone before any plan, and a bad one after it
expect_vorlin_error(@() vorlin("search restarts", id, p2.state), ...
                    "Error: 'search restarts': the search record has no plan yet: the first call gives the whole plan.");
expect_vorlin_error(@() vorlin("search restarts", id, 1), ...
                    "Error: 'search restarts': the search record has no plan yet: the first call gives the whole plan.");
kept = vorlin("search open", bowl, box2, setfield(free, "maxEvaluations", 0));
vorlin("search restarts", kept, p2);
expect_vorlin_error(@() vorlin("search restarts", kept, setfield(p2.state, "k", -1)), ...
                    "Error: 'search restarts': state.k must be a whole number >= 0.");
expect_vorlin_error(@() vorlin("search restarts", kept, rmfield(p2.state, "swept")), ...
                    "Error: 'search restarts': state.swept is missing.");
vorlin("search discard", kept);
state = vorlin("search close", id);
expect_equal(state.evaluations, 0, "a refused plan evaluates nothing");
