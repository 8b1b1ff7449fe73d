function run = budget_search(problem, search, budget)
  % BUDGET_SEARCH  The search of vorlin_minimize: annealing runs fitted to
  % their share of BUDGET evaluations and, after run 0, the evolution phase
  % (the record's 'search evolve'), each followed by a polish of its best point,
  % restarted with what is left until the budget is spent, the best cost
  % stalls (when MaxStallRuns is given) or a limit of the call ends the
  % search.
  %
  %   run = budget_search(problem, search, budget)
  %
  %   problem  the checked problem (check_problem, with fun and opts)
  %   search   the id of the call's record: every evaluation goes through
  %            it, and it holds the count, the best point, the history and
  %            every limit of the call
  %   budget   evaluations the search may spend (the call's cap less what
  %            the Hessian is kept)
  %
  %   The schedule (the runs, their shares, seeds and temperatures) is
  %   described once, in help vorlin_minimize. This function states it and
  %   decides the phases; the module makes the annealing runs and the pass
  %   along the axes after run 0 (vorlin('search restarts', ...), one after
  %   the other while none needs this side), and on a problem without
  %   integers to move or constraints the polish of a run's point too; it
  %   hands back the one whose outcome this side acts on: a polish, a stop,
  %   the stall limit. This side's polish is polish_point (polish_real when
  %   there are no integers to move).
  %
  %   run has the fields x, fval (the best valid point and its cost; NaN
  %   when none), engineStatus (of the last run), funcCount, stopReason
  %   ('MaxFunctionEvaluations' when the budget is spent, 'stall', 'engine',
  %   or the record's stop: 'MaxTime', 'ObjectiveLimit', 'stopRequest',
  %   'immediateExit'), seed, stallRuns and phases: one element per run
  %   with start ('x0', 'best', 'random', 'axes' (the pass along the
  %   axes), 'sample', 'evolution' or, with constraints, 'feasibility': the
  %   constrained polish from the least infeasible point while none is
  %   feasible), seed, evaluations,
  %   best (its best cost, NaN for none), engineStatus, polishEvaluations,
  %   polishBest (NaN when not polished) and bestSoFar.
  opts = problem.opts;
  n = sum(problem.ub > problem.lb);
  isint = problem.types > 0;
  reals_only = ~any(isint(:) & (problem.ub(:) > problem.lb(:)));
  % the costs of the columns of X through the record: Inf where a point is
  % invalid; a stop of the call before every point was evaluated raises
  % vorlin:searchStop, which unwinds the local search that asked
  evaluate = @(X) vorlin('search evaluate', search, X);
  first_share = 0.15;
  restart_share = 0.2;
  min_run = 20 * (n + 1);
  polish_cap = 200 * (n + 1);
  % A budget up to one round is spent whole. A larger one (Inf among them)
  % is planned in rounds: the runs are sized as for one round, and stalls
  % end the search, so that a problem that is solved ends after the same
  % evaluations whatever the cap.
  round = max(1e5, 3000 * max(n, 1));
  plan = min(budget, round);
  % on a small budget the polish alone refines the best point, and a budget
  % that pays for several restarts finds more basins from random points;
  % below that, staying near the best point pays better
  random_only = plan < 250 * (n + 1) && plan >= 5 * min_run;
  % The engine's schedule T0 exp(-c k^(1/n)) spends nearly all the states
  % of a run near its final temperature once n is large. With many
  % variables and a long budget, run 0 therefore ends warm, still choosing
  % among basins, and leaves the last digits to the polish; every other run
  % around the best point starts warm enough to jump into a neighbouring
  % basin, and the ones between stay cold, to settle the basin found. The
  % runs around the best point then also lower their cost temperature half
  % as fast as their parameter temperatures, so that they still accept the
  % climb out of the basin they start in.
  whole_box = [1, 1e-6];
  around_best = [1e-3, 1e-9];
  around_best_warm = around_best;
  around_best_cost_ratio = 1;
  if n >= 8 && plan >= 2500 * (n + 1)
    whole_box = [1, 1e-3];
    around_best_warm = [1e-2, 1e-6];
    around_best_cost_ratio = 0.5;
  end
  from_random = [1e-4, 1e-9];
  % beyond one round, stalls end the search even when MaxStallRuns leaves
  % it to the other limits
  stall_limit = opts.MaxStallRuns;
  if budget > round && ~isfinite(stall_limit)
    stall_limit = 6;
  end
  % the evolution phase's share of what run 0 leaves, on budgets of at
  % least evolution_from * (n + 1) (below that the annealing runs pay
  % better); its first part gets evolution_trial of that share, and the
  % second part the share of what is left after the annealing run between
  % them, on a problem where the annealing does not keep up (not on one
  % that suits the axis moves)
  evolution_share = 0.8;
  evolution_from = 400;
  evolution_trial = 0.25;

  best_x = NaN(problem.n, 1);
  best_f = NaN;
  used = 0;
  last_status = NaN;
  stop_reason = 'MaxFunctionEvaluations';
  phases = struct('start', {}, 'seed', {}, 'evaluations', {}, 'best', {}, 'engineStatus', {}, ...
                  'polishEvaluations', {}, 'polishBest', {}, 'bestSoFar', {});
  stalled = 0;
  invalid_runs = 0;
  k = 0;
  constrained = isfield(problem, 'constraintLayer');
  feasibility_tried = 0;
  next_sample = 1;
  after_sample = false;
  swept = false;
  % the values per variable of the pass along the axes: a tenth of the
  % plan over all the variables, at most 100 each; below 20 a pass finds
  % too little to pay for itself
  sweep_points = min(100, floor(0.1 * plan / max(n, 1)));
  evolution_part = 0;                  % 1, 2: between its parts; 3: done
  evolution_best = NaN;
  % the strategy of the annealing runs and of the pass along the axes
  % (vorlin('search restarts', ...)), with the state of this loop added:
  % the record keeps it from the first call, and the later calls give the
  % state alone
  restarts = struct('n', n, 'x0', problem.x0, 'seed', opts.Seed, 'seedStep', 7919, ...
                    'firstShare', first_share, 'restartShare', restart_share, 'minRun', min_run, ...
                    'plan', plan, 'budget', budget, 'wholeBox', whole_box, 'aroundBest', around_best, ...
                    'aroundBestWarm', around_best_warm, 'fromRandom', from_random, ...
                    'costRatio', around_best_cost_ratio, 'randomOnly', random_only, 'engine', opts.Engine, ...
                    'traceFile', opts.TraceFile, 'polish', opts.Polish, ...
                    'functionTolerance', opts.FunctionTolerance, 'stallLimit', stall_limit, ...
                    'sweepPoints', sweep_points * (sweep_points >= 20), ...
                    'polishInside', reals_only && ~constrained, 'polishCap', polish_cap, ...
                    'evolution', plan >= evolution_from * (n + 1), 'state', []);
  record_stop = '';
  while used < budget
    if k > 0 && isnan(best_f) && constrained && feasibility_tried < k
      % from the least infeasible point towards the constraints
      feasibility_tried = k;
      phases(end + 1) = feasibility_phase(); %#ok<AGROW>
      if call_stopped()
        break;
      end
      if used >= budget
        break;
      end
      after_sample = ~isnan(best_f);
    elseif k > 0 && isnan(best_f) && ~constrained
      % no valid point is known after a whole run: the runs stay near the
      % invalid points they start from, so sample the box evenly until a
      % valid point turns up, and polish it. x0 comes first: a run whose
      % sampling of the box found only invalid points ended before it
      % reached x0.
      phases(end + 1) = sample_until_valid(); %#ok<AGROW>
      if call_stopped() || isnan(best_f)
        break;
      end
      after_sample = true;
      continue;
    end
    % the pass along the axes from the best point comes before the phases
    % below; the module makes it before its next annealing run
    pass_due = k > 0 && ~swept && ~isnan(best_f) && sweep_points >= 20;
    if ~pass_due && k > 0 && evolution_part == 0 && plan >= evolution_from * (n + 1)
      % the first part of the evolution phase, after run 0 (and the
      % sample that finds a valid point when run 0 found none); unless it
      % lowers the best cost, the annealing runs get the rest
      evolution_part = 1;
      before = best_f;
      phases = [phases, evolve(ceil(evolution_trial * evolution_share * min(budget - used, plan)), 0)]; %#ok<AGROW>
      if ~(best_f < before)
        evolution_part = 3;
      end
      evolution_best = best_f;
      if call_stopped()
        break;
      end
      continue;
    end
    if evolution_part == 2 && ~pass_due
      % the annealing run after the first part: unless it lowered the
      % evolution's best cost, the second part follows, its runs going on
      % with the population where the first part left it
      evolution_part = 3;
      if ~(evolution_best - best_f > opts.FunctionTolerance * (1 + abs(best_f)))
        runs_before = sum(strcmp({phases.start}, 'evolution'));
        phases = [phases, evolve(ceil(evolution_share * min(budget - used, plan)), runs_before)]; %#ok<AGROW>
        if call_stopped()
          break;
        end
        continue;
      end
    end
    % the annealing runs: run 0, then the restarts; the module makes them
    % one after the other as long as none needs this side, and leaves the
    % outcome of one that does to the code below
    carried = struct('k', k, 'used', used, 'bestX', best_x, 'bestF', best_f, 'stalled', stalled, ...
                     'invalidRuns', invalid_runs, 'afterSample', after_sample, ...
                     'evolutionPart', evolution_part, 'lastStatus', last_status, 'swept', swept);
    % fun's own errors and the module's refusals of its outputs pass
    % through unchanged
    if isempty(restarts)
      made = vorlin('search restarts', search, carried);
    else
      restarts.state = carried;
      made = vorlin('search restarts', search, restarts);
      restarts = [];
    end
    phases = [phases, made.phases]; %#ok<AGROW>
    loop = made.state;
    k = loop.k;
    used = loop.used;
    best_x = loop.bestX;
    best_f = loop.bestF;
    stalled = loop.stalled;
    invalid_runs = loop.invalidRuns;
    after_sample = loop.afterSample;
    evolution_part = loop.evolutionPart;
    last_status = loop.lastStatus;
    swept = loop.swept;
    if ~isempty(made.ended)
      % the module polished a run's point and that ended the search
      stop_reason = made.ended;
      break;
    end
    if isempty(made.run)
      if made.polishPass
        % the pass lowered the cost: polish its point
        [phases(end).polishEvaluations, phases(end).polishBest] = polish_from(best_x, best_f, ...
                                                                              min(budget - used, polish_cap));
        phases(end).bestSoFar = best_f;
      end
      if strcmp(made.kind, 'axes') && call_stopped()
        break;
      end
      continue;
    end
    r = made.run;
    kind = made.kind;
    seed = made.seed;
    used = used + r.evaluations;
    last_status = r.engineStatus;
    before = best_f;
    if ~isnan(r.fval) && (isnan(best_f) || r.fval <= best_f)
      % a tie moves the best point too: the next run around it starts there
      best_f = r.fval;
      best_x = r.x;
    end
    phase = struct('start', kind, 'seed', seed, 'evaluations', r.evaluations, 'best', r.fval, ...
                   'engineStatus', r.engineStatus, 'polishEvaluations', 0, 'polishBest', NaN, ...
                   'bestSoFar', best_f);
    if r.engineStatus == 7 || ~any(strcmp(r.ended, {'engine', 'share'}))
      % the engine refused its options, or a limit of the call ended it
      stop_reason = r.ended;
      if r.engineStatus == 7
        stop_reason = 'engine';
      end
      phases(end + 1) = phase; %#ok<AGROW>
      break;
    end
    % polish a run that found a new best point: the others lie in basins
    % that hold a better point already
    if opts.Polish && ~isnan(r.fval) && used < budget && (isnan(before) || r.fval < before)
      [phase.polishEvaluations, phase.polishBest] = polish_from(r.x, r.fval, min(budget - used, polish_cap), ...
                                                                made.polished);
      phase.bestSoFar = best_f;
      if stopped_at_take()
        phases(end + 1) = phase; %#ok<AGROW>
        break;
      end
    end
    phases(end + 1) = phase; %#ok<AGROW>
    k = k + 1;
    if evolution_part == 1
      evolution_part = 2;
    end
    if phase.evaluations + phase.polishEvaluations == 0
      stop_reason = 'engine';            % nothing more can be learnt
      break;
    end
    if ~isnan(before) && ~(before - best_f > opts.FunctionTolerance * (1 + abs(best_f)))
      stalled = stalled + 1;
    else
      stalled = 0;
    end
    if r.engineStatus == 4
      invalid_runs = invalid_runs + 1;
    else
      invalid_runs = 0;
    end
    if stalled >= stall_limit
      stop_reason = 'stall';
      if invalid_runs >= stalled
        % every stalled run gave up on too many invalid points in a row
        stop_reason = 'engine';
      end
      break;
    end
  end
  run = struct('x', best_x, 'fval', best_f, 'engineStatus', last_status, 'funcCount', used, ...
               'stopReason', stop_reason, 'seed', opts.Seed, 'phases', phases, ...
               'stallRuns', stall_limit);

  function yes = call_stopped()
    % true once a limit or a stop request has ended the call, whose reason
    % then becomes the search's
    reason = stopped();
    yes = ~isempty(reason);
    if yes
      stop_reason = reason;
    end
  end

  function yes = stopped_at_take()
    % call_stopped right after take_record, from the state it read
    yes = ~isempty(record_stop);
    if yes
      stop_reason = record_stop;
    end
  end

  function reason = stopped()
    % the record's stop: '' while the call may go on
    state = vorlin('search state', search);
    reason = state.stop;
  end

  function [spent, polished] = polish_from(x, f, share, resumed)
    % the polish of one point; a limit of the call that ends it leaves the
    % best point in the record. resumed: the iterations of polish_real that
    % the module made already, or [] (the default)
    if nargin < 4
      resumed = [];
    end
    first = used;
    try
      if constrained
        constrained_polish(search, problem, x, share);
      elseif reals_only
        % polish_point without integers to move is one polish_real
        [~, polished] = polish_real(evaluate, x, f, problem.lb, problem.ub, ~isint(:) & (problem.ub > problem.lb), ...
                                    share, opts.FunctionTolerance, search, resumed);
      else
        [~, polished] = polish_point(evaluate, x, f, problem.lb, problem.ub, isint, share, ...
                                     opts.FunctionTolerance, search);
      end
      take_record();
      if constrained
        polished = best_f;        % its best point is the record's
      end
    catch err
      if ~strcmp(err.identifier, 'vorlin:searchStop')
        rethrow(err);
      end
      take_record();
      polished = best_f;
    end
    spent = used - first;
  end

  function take_record()
    % the count and the best point from the record, after evaluations made
    % outside an annealing run; only a lower cost moves the best point
    state = vorlin('search state', search);
    record_stop = state.stop;
    used = state.evaluations;
    if ~isnan(state.fval) && (isnan(best_f) || state.fval < best_f)
      best_f = state.fval;
      best_x = state.x;
    end
  end

  function phase = feasibility_phase()
    % the constrained polish from the least infeasible point found so far
    start_used = used;
    layer = vorlin('search constraints', search);
    if ~isempty(layer.leastX) && used < budget
      polish_from(layer.leastX, NaN, min(budget - used, polish_cap));
    end
    phase = struct('start', 'feasibility', 'seed', opts.Seed, 'evaluations', 0, 'best', NaN, ...
                   'engineStatus', NaN, 'polishEvaluations', used - start_used, 'polishBest', best_f, ...
                   'bestSoFar', best_f);
  end

  function phase = evolve(share, first_restart)
    % a part of the evolution phase (vorlin('search evolve', ...)): the first from the
    % best point, the second from random points with the population of
    % run first_restart; the polish of its best point when it found a lower
    % cost
    before = best_f;
    first_x = best_x;
    if isnan(best_f) || first_restart > 0
      first_x = [];
    end
    seed = opts.Seed + 104729 * (1 + (first_restart > 0));
    if abs(seed) >= 2^53
      seed = opts.Seed - 104729 * (1 + (first_restart > 0));
    end
    result = vorlin('search evolve', search, struct('budget', share, 'firstRestart', first_restart, ...
                                                    'x0', first_x, 'seed', seed, 'bestF', best_f));
    phase = result.phases;
    take_record();
    if isempty(phase)
      return;
    end
    if opts.Polish && ~isnan(best_f) && used < budget && isempty(result.stop) ...
        && (isnan(before) || best_f < before)
      [phase(end).polishEvaluations, phase(end).polishBest] = polish_from(best_x, best_f, ...
                                                                          min(budget - used, polish_cap));
      phase(end).bestSoFar = best_f;
    end
    if isnan(before) || before - best_f > opts.FunctionTolerance * (1 + abs(best_f))
      stalled = 0;                     % a gain starts the count of stalled runs again
    end
  end

  function phase = sample_until_valid()
    % points of the even sample in batches until one is valid or the
    % budget is spent; the valid one found is polished
    start_used = used;
    polish_used = 0;
    polish_best = NaN;
    try
      if next_sample == 1
        evaluate(problem.x0);
        take_record();
      end
      while used < budget && isnan(best_f)
        X = even_sample(problem.lb, problem.ub, isint, next_sample, min(budget - used, 50), opts.Seed);
        next_sample = next_sample + size(X, 2);
        evaluate(X);
        take_record();
      end
    catch err
      if ~strcmp(err.identifier, 'vorlin:searchStop')
        rethrow(err);
      end
      take_record();
    end
    sample_best = best_f;
    if opts.Polish && ~isnan(best_f) && used < budget && isempty(stopped())
      [polish_used, polish_best] = polish_from(best_x, best_f, min(budget - used, polish_cap));
    end
    phase = struct('start', 'sample', 'seed', opts.Seed, 'evaluations', used - start_used - polish_used, ...
                   'best', sample_best, 'engineStatus', NaN, 'polishEvaluations', polish_used, ...
                   'polishBest', polish_best, 'bestSoFar', best_f);
  end
end
