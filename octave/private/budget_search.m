function out = budget_search(anneal, fun2, x0, lb, ub, isint, budget, opts)
  % BUDGET_SEARCH  Spends a budget of evaluations on annealing runs, each
  % followed by a local polish of its best point, restarting with the
  % budget that is left until it is spent or the best cost stalls.
  %
  %   out = budget_search(anneal, fun2, x0, lb, ub, isint, budget, opts)
  %
  %   anneal  handle [x, f, used, status] = anneal(start, settings, seed, cap):
  %           one engine run from START with the module options in the
  %           struct SETTINGS and random seed SEED, at most CAP evaluations;
  %           x, f its best valid point (f Inf when it found none)
  %   fun2    handle [cost, valid] = fun2(x) for the polish evaluations
  %   x0, lb, ub, isint   start point, bounds, integer mask (columns)
  %   budget  the most evaluations of all phases together
  %   opts    struct with the fields
  %     seed        seed of the first run; run k (from 0) uses seed + 7919 k
  %     tolf        a gain below tolf * (1 + |f|) is no improvement
  %     polish      logical: polish the best point of each run
  %     stallRuns   stop once this many runs in a row improved on nothing
  %                 (0: never stop early)
  %     engine      struct of module options that override the fitted ones
  %     shouldStop  handle returning true when the caller wants to end now
  %
  %   out: x, f (the best point over all phases, Inf when none was valid),
  %   used, reason ('budget', 'stall', 'stopped', 'no valid point'), and
  %   runs, a struct array with one element per run: start ('x0' or
  %   'random'), seed, annealEvaluations, annealBest, engineStatus,
  %   polishEvaluations, polishBest, best (the overall best after the run).
  n = sum(ub > lb);
  firstShare = 0.3;     % share of the budget given to the first run
  restartShare = 0.3;   % share of what is left given to each later run
  minRun = 20 * (n + 1);
  polishCap = 200 * (n + 1);
  if isfield(opts, 'firstShare')
    firstShare = opts.firstShare;
    restartShare = opts.restartShare;
  end
  bestTemperature = 1e-2;
  if isfield(opts, 'bestTemperature')
    bestTemperature = opts.bestTemperature;
  end
  firstTemperature = 1;
  if isfield(opts, 'firstTemperature')
    firstTemperature = opts.firstTemperature;
  end
  finalTemperature = 1e-6;
  if isfield(opts, 'finalTemperature')
    finalTemperature = opts.finalTemperature;
  end
  hotTemperature = firstTemperature;
  hotFinal = finalTemperature;
  if isfield(opts, 'hotTemperature')
    hotTemperature = opts.hotTemperature;
    hotFinal = opts.hotFinal;
  end
  out = struct('x', x0, 'f', Inf, 'used', 0, 'reason', 'budget', 'runs', struct([]));
  k = 0;
  stalled = 0;
  while true
    left = budget - out.used;
    if left <= 0
      out.reason = 'budget';
      break;
    end
    if opts.shouldStop()
      out.reason = 'stopped';
      break;
    end
    if k == 0
      cap = ceil(firstShare * budget);
    else
      cap = ceil(restartShare * left);
    end
    cap = min(left, max(cap, minRun));
    % odd runs anneal again around the best point at a low first
    % temperature; even runs start afresh from random points
    fromBest = mod(k, 2) == 1 && isfinite(out.f) && bestTemperature > 0;
    if fromBest
      settings = engine_settings_for(n, cap, 'first_temperature', bestTemperature, ...
                                     'final_temperature', min(finalTemperature, bestTemperature / 10));
      start = out.x;
    else
      if k == 0
        % the first run explores the whole box
        settings = engine_settings_for(n, cap, 'first_temperature', hotTemperature, ...
                                       'final_temperature', hotFinal);
      else
        settings = engine_settings_for(n, cap, 'first_temperature', firstTemperature, ...
                                       'final_temperature', finalTemperature);
      end
      start = x0;
    end
    settings.user_initial_parameters = double(k == 0 || fromBest);
    names = fieldnames(opts.engine);
    for j = 1:numel(names)
      settings.(names{j}) = opts.engine.(names{j});
    end
    seed = opts.seed + 7919 * k;
    [xr, fr, used, status] = anneal(start, settings, seed, cap);
    out.used = out.used + used;
    if k == 0
      start = 'x0';
    elseif fromBest
      start = 'best';
    else
      start = 'random';
    end
    run = struct('start', start, 'seed', seed, 'annealEvaluations', used, ...
                 'annealBest', fr, 'engineStatus', status, 'polishEvaluations', 0, 'polishBest', fr, 'best', NaN);
    fbefore = out.f;
    if fr < out.f
      out.x = xr;
      out.f = fr;
    end
    if opts.polish && isfinite(fr) && out.used < budget && ~opts.shouldStop()
      [xp, fp, used] = polish_point(fun2, xr, fr, lb, ub, isint, min(budget - out.used, polishCap), opts.tolf);
      out.used = out.used + used;
      run.polishEvaluations = used;
      run.polishBest = fp;
      if fp < out.f
        out.x = xp;
        out.f = fp;
      end
    end
    run.best = out.f;
    if run.annealEvaluations + run.polishEvaluations == 0
      out.reason = 'no progress';      % nothing more can be learnt
      break;
    end
    if isempty(out.runs)
      out.runs = run;
    else
      out.runs(end + 1) = run;
    end
    k = k + 1;
    if isfinite(fbefore) && ~(fbefore - out.f > opts.tolf * (1 + abs(out.f)))
      stalled = stalled + 1;
    else
      stalled = 0;
    end
    if opts.stallRuns > 0 && stalled >= opts.stallRuns
      out.reason = 'stall';
      break;
    end
  end
  if ~isfinite(out.f)
    out.reason = 'no valid point';
  end
end

