function result = evolution_search(problem, search, plan)
  % EVOLUTION_SEARCH  The evolution phase of vorlin_minimize: runs of an
  % evolution strategy that adapts the covariance of its normal search
  % distribution to the problem's own axes (rank-one and rank-mu updates,
  % cumulative step-size control), restarted from fresh random points with
  % twice the population each time, until its share of the budget is spent
  % or a limit of the call ends it.
  %
  %   result = evolution_search(problem, search, plan)
  %
  %   problem  the checked problem (check_problem, with opts)
  %   search   the id of the call's record: each generation is evaluated in
  %            one batch through it (vorlin('search evaluate', ...))
  %   plan     struct with the fields
  %              budget  evaluations the phase may spend (never exceeded)
  %              firstRestart  the population of the first run is
  %                      that of a restart: 4+floor(3*ln(n)) times
  %                      2^firstRestart (0 for a new phase)
  %              x0      mean of the first run (a point inside the bounds),
  %                      or [] to draw it
  %              seed    seed of the phase's random source (seeded_stream)
  %              bestF   best cost known before the phase (NaN for none)
  %
  %   result has the fields used (evaluations made), stop ('' or the
  %   record's stop reason) and phases: one element per run, with start
  %   'evolution', seed, evaluations, best (the run's best cost, NaN for
  %   none), engineStatus NaN, polishEvaluations 0, polishBest NaN and
  %   bestSoFar.
  %
  % Example (inside budget_search):
  %   plan = struct('budget', 5000, 'firstRestart', 0, 'x0', best_x, 'seed', opts.Seed, 'bestF', best_f);
  %   result = evolution_search(problem, search, plan);
  %
  % The strategy works on the free variables scaled to [0, 1]. A drawn
  % point outside the box is reflected into it, and the reflected point is
  % what the update learns from. Integer variables are rounded when
  % evaluated, and the spread of each integer coordinate is kept at least
  % a fifth of one whole step, so that the search never freezes on them.
  % A run ends when its spread or its costs have shrunk to nothing, its
  % covariance has become degenerate, it has stopped gaining, or it finds
  % no valid point for many generations.
  if ~isstruct(plan) || ~all(isfield(plan, {'budget', 'firstRestart', 'x0', 'seed', 'bestF'}))
    error('vorlin:badPlan', 'evolution_search: plan needs the fields budget, firstRestart, x0, seed and bestF.');
  end
  lb = problem.lb(:);
  ub = problem.ub(:);
  free = find(ub > lb);
  n = numel(free);
  span = ub(free) - lb(free);
  whole = problem.types(free) > 0;
  whole = whole(:);
  any_whole = any(whole);
  lb_free = lb(free);
  ub_free = ub(free);
  whole_rows = free(whole);
  lb_whole = lb(whole_rows);
  ub_whole = ub(whole_rows);
  % the least spread of an integer coordinate, in the scaled box
  spread_floor = zeros(n, 1);
  spread_floor(whole) = 0.2 ./ span(whole);
  stream = seeded_stream(plan.seed);
  state = vorlin('search state', search);
  first_count = state.evaluations;
  lambda0 = 4 + floor(3 * log(n));
  sigma0 = 0.3;
  phases = struct('start', {}, 'seed', {}, 'evaluations', {}, 'best', {}, 'engineStatus', {}, ...
                  'polishEvaluations', {}, 'polishBest', {}, 'bestSoFar', {});
  used = 0;
  counted = 0;                         % evaluations made, the stopped batch's too
  stop = '';
  best_so_far = plan.bestF;
  restart = 0;
  first_restart = plan.firstRestart;
  while used < plan.budget && isempty(stop)
    lambda = lambda0 * 2 ^ (restart + first_restart);
    if restart > 0 && plan.budget - used < 2 * lambda && ~isempty(phases)
      break;                           % too little left for a run of this size
    end
    if restart == 0 && ~isempty(plan.x0)
      mean0 = (plan.x0(free) - lb(free)) ./ span;
    else
      [mean0, stream] = seeded_stream(stream, 'uniform', n);
      mean0 = mean0(:);
    end
    [run_used, run_best, stream, stop] = one_run(mean0, lambda, plan.budget - used, stream);
    used = used + run_used;
    if ~isnan(run_best) && (isnan(best_so_far) || run_best < best_so_far)
      best_so_far = run_best;
    end
    phases(end + 1) = struct('start', 'evolution', 'seed', plan.seed, 'evaluations', run_used, ...
                             'best', run_best, 'engineStatus', NaN, 'polishEvaluations', 0, ...
                             'polishBest', NaN, 'bestSoFar', best_so_far); %#ok<AGROW>
    if run_used == 0
      break;
    end
    restart = restart + 1;
  end
  result = struct('used', used, 'stop', stop, 'phases', phases);

  function [used_run, best_run, stream, stop] = one_run(m, lambda, budget, stream)
    % one run of the strategy from the mean m (scaled) with lambda points
    % a generation, within budget evaluations
    mu = floor(lambda / 2);
    w = log(mu + 0.5) - log(1:mu)';
    w = w / sum(w);
    mueff = 1 / sum(w .^ 2);
    cc = (4 + mueff / n) / (n + 4 + 2 * mueff / n);
    cs = (mueff + 2) / (n + mueff + 5);
    c1 = 2 / ((n + 1.3) ^ 2 + mueff);
    cmu = min(1 - c1, 2 * (mueff - 2 + 1 / mueff) / ((n + 2) ^ 2 + mueff));
    damps = 1 + 2 * max(0, sqrt((mueff - 1) / (n + 1)) - 1) + cs;
    chin = sqrt(n) * (1 - 1 / (4 * n) + 1 / (21 * n ^ 2));
    % the factors of the updates, once per run
    keep_c = 1 - c1 - cmu;
    path_s = sqrt(cs * (2 - cs) * mueff);
    path_c = sqrt(cc * (2 - cc) * mueff);
    lost_c = cc * (2 - cc);
    hsig_bound = 1.4 + 2 / (n + 1);
    step_rate = cs / damps;
    wt = w';
    sigma = sigma0;
    pc = zeros(n, 1);
    ps = zeros(n, 1);
    B = eye(n);
    D = ones(n, 1);
    C = eye(n);
    inv_sqrt_c = eye(n);
    decomposed_at = 0;
    decompose_every = max(1, floor(1 / ((c1 + cmu) * n * 10)));
    % generations of history that the ends of a run look at
    flat_window = 10 + ceil(30 * n / lambda);
    stall_window = 120 + ceil(60 * n / lambda);
    recent = NaN(1, flat_window);
    best_run = NaN;
    best_at = 0;
    no_valid = 0;
    used_run = 0;
    stop = '';
    generation = 0;
    % normal draws for several generations at once, and the full points'
    % template: the per-generation work stays a few matrix operations
    block = max(1, floor(4096 / (n * lambda)));
    Z = zeros(n, 0);
    drawn = 0;
    template = lb(:, ones(1, lambda));
    while used_run < budget
      generation = generation + 1;
      count = min(lambda, budget - used_run);
      if drawn + count > size(Z, 2)
        [z, stream] = seeded_stream(stream, 'normal', n * lambda * block);
        Z = reshape(z, n, lambda * block);
        drawn = 0;
      end
      X = m + sigma * (B * (D .* Z(:, drawn + 1:drawn + count)));
      drawn = drawn + count;
      outside = X < 0 | X > 1;
      if any(outside(:))
        % fold into [0, 1] by reflection at the faces
        X = mod(X, 2);
        X(X > 1) = 2 - X(X > 1);
      end
      full = template(:, 1:count);
      full(free, :) = min(max(lb_free + span .* X, lb_free), ub_free);
      if any_whole
        full(whole_rows, :) = min(max(round(full(whole_rows, :)), lb_whole), ub_whole);
      end
      try
        f = vorlin('search evaluate', search, full);
        counted = counted + count;
        used_run = used_run + count;
      catch err
        if ~strcmp(err.identifier, 'vorlin:searchStop')
          rethrow(err);
        end
        state = vorlin('search state', search);
        used_run = used_run + state.evaluations - first_count - counted;
        counted = state.evaluations - first_count;
        stop = state.stop;
        if isempty(stop)
          stop = 'MaxFunctionEvaluations';
        end
        break;                         % the record holds the best point
      end
      if count < mu
        low = min(f);
        if isfinite(low) && ~(low >= best_run)
          best_run = low;
        end
        break;
      end
      [fs, order] = sort(f);
      % the run's best cost; a gain below 1e-12 relative is no gain for
      % the end on stalling
      if isfinite(fs(1))
        if isnan(best_run) || fs(1) < best_run - 1e-12 * (1 + abs(best_run))
          best_at = generation;
        end
        if ~(fs(1) >= best_run)
          best_run = fs(1);
        end
      end
      if isfinite(fs(1))
        no_valid = 0;
      else
        no_valid = no_valid + 1;
        if no_valid >= 20
          break;                       % nothing valid around this mean
        end
      end
      chosen = order(1:mu);
      m_old = m;
      m = X(:, chosen) * w;
      step = (m - m_old) / sigma;
      ps = (1 - cs) * ps + path_s * (inv_sqrt_c * step);
      ps_norm = norm(ps);
      hsig = ps_norm / sqrt(1 - (1 - cs) ^ (2 * generation)) / chin < hsig_bound;
      pc = (1 - cc) * pc + hsig * path_c * step;
      A = (X(:, chosen) - m_old) / sigma;
      C = keep_c * C + c1 * (pc * pc' + (1 - hsig) * lost_c * C) + cmu * (A .* wt) * A';
      sigma = sigma * exp(min(1, step_rate * (ps_norm / chin - 1)));
      % a spread wider than the box learns nothing more
      sigma = min(sigma, 1 / sqrt(max(diag(C))));
      if any_whole
        C = keep_integer_spread(C, sigma);
      end
      if generation - decomposed_at >= decompose_every
        decomposed_at = generation;
        C = triu(C) + triu(C, 1)';
        [B, E] = eig(C);
        e = diag(E);
        if ~all(isfinite(e)) || min(e) <= 0 || max(e) > 1e14 * min(e)
          break;                       % the covariance has degenerated
        end
        D = sqrt(e);
        inv_sqrt_c = B * diag(1 ./ D) * B';
      end
      % the ends of a run
      recent(1 + mod(generation - 1, flat_window)) = fs(1);
      if sigma * max(D) < 1e-12 && ~any_whole
        break;
      end
      if generation >= flat_window && isfinite(fs(1))
        seen = [recent, fs(isfinite(fs))];
        if max(seen) - min(seen) <= 1e-12 * (1 + abs(fs(1)))
          break;
        end
      end
      if generation - best_at > stall_window
        break;                         % no gain for many generations
      end
    end
  end

  function C = keep_integer_spread(C, sigma)
    % widen an integer coordinate whose spread fell below its floor; the
    % scaling of a row and a column keeps C positive definite
    spread = sigma * sqrt(diag(C));
    scale = ones(n, 1);
    low = whole & spread < spread_floor;
    scale(low) = spread_floor(low) ./ spread(low);
    if any(low)
      C = (scale * scale') .* C;
    end
  end
end
