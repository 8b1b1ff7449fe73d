function [x, f, used, info] = polish_point(evaluate, x, f, lb, ub, isint, budget, tolf, record)
  % POLISH_POINT  Local search from a point: a bounded quasi-Newton search
  % over the real parameters with the integer ones held, then a +-1
  % neighbourhood search over the integer parameters, in turn while either
  % gains.
  %
  %   [x, f, used, info] = polish_point(evaluate, x, f, lb, ub, isint, budget, tolf)
  %   [x, f, used, info] = polish_point(evaluate, x, f, lb, ub, isint, budget, tolf, record)
  %
  %   evaluate  handle: f = evaluate(X) gives the costs of the columns of X,
  %             Inf where a point is invalid (a false valid, a NaN cost or
  %             one of magnitude 1e18 or more), so it never becomes the best
  %   x, f    start point (integer parameters on whole numbers) and its cost
  %   isint   logical mask of the integer parameters
  %   budget  most evaluations allowed; never exceeded
  %   tolf    gains below tolf * (1 + |f|) count as no gain
  %   record  the id of the call's record that evaluate evaluates through,
  %           or [] (the default); see polish_real
  %
  %   x, f    the best point evaluated, never worse than the start
  %   used    evaluations made
  %   info    struct: rounds, realEvaluations, modelEvaluations,
  %           integerEvaluations, reason
  if nargin < 9
    record = [];
  end
  isint = logical(isint(:));
  used = 0;
  info = struct('rounds', 0, 'realEvaluations', 0, 'modelEvaluations', 0, 'integerEvaluations', 0, ...
                'reason', 'converged');
  if ~isfinite(f)
    info.reason = 'no valid start';
    return;
  end
  free = ~isint & (ub > lb);
  anyint = any(isint & (ub > lb));
  edge = false;                   % the real search met invalid points
  model_pays = true;              % until a model step fails to gain
  while used < budget
    info.rounds = info.rounds + 1;
    f_round = f;
    if any(free)
      [x, f, u, r] = polish_real(evaluate, x, f, lb, ub, free, budget - used, tolf, record);
      used = used + u;
      info.realEvaluations = info.realEvaluations + u;
      info.reason = r.reason;
      edge = r.sawInvalid;
    end
    if ~anyint
      break;
    end
    if model_pays && used < budget
      [x, f, u, model_pays] = quadratic_integer_step(evaluate, x, f, lb, ub, isint, budget - used, tolf);
      used = used + u;
      info.modelEvaluations = info.modelEvaluations + u;
      if model_pays
        continue;                 % the real parameters follow the move first
      end
    end
    [x, f, u, movedint] = polish_integer(evaluate, x, f, lb, ub, isint, budget - used);
    used = used + u;
    info.integerEvaluations = info.integerEvaluations + u;
    if ~movedint && any(free) && used < budget && edge
      % moves that leave the valid region unless the real parameters follow
      [x, f, u, movedint] = polish_refit(evaluate, x, f, lb, ub, isint, free, budget - used, tolf);
      used = used + u;
      info.integerEvaluations = info.integerEvaluations + u;
    end
    if ~movedint && any(free) && used < budget
      % moves that pay only once the real parameters follow them
      [x, f, u, movedint] = coupled_moves(x, f, budget - used);
      used = used + u;
      info.integerEvaluations = info.integerEvaluations + u;
    end
    if ~movedint || ~any(free) || f_round - f <= tolf * (1 + abs(f))
      break;
    end
  end

  function [x, f, used, moved] = coupled_moves(x, f, budget)
    % every +-1 move of one integer parameter in one batch; the three
    % lowest of them are polished over the real parameters (a short
    % search each), and the first that ends below f is taken
    used = 0;
    moved = false;
    X = integer_neighbours(x, lb, ub, find(isint & (ub > lb))', false);
    if isempty(X) || size(X, 2) > budget
      return;
    end
    fc = evaluate(X);
    used = size(X, 2);
    [~, order] = sort(fc);
    short = 30 * (sum(free) + 1);
    for t = order(1:min(3, end))
      if ~isfinite(fc(t)) || used >= budget
        break;
      end
      [xr, fr, u] = polish_real(evaluate, X(:, t), fc(t), lb, ub, free, min(budget - used, short), tolf, ...
                                record);
      used = used + u;
      if fr < f - tolf * (1 + abs(f))
        x = xr;
        f = fr;
        moved = true;
        return;
      end
    end
  end
  if used >= budget
    info.reason = 'budget';
  end
end
