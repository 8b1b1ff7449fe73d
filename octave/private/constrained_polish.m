function info = constrained_polish (search, problem, x, budget)
  % CONSTRAINED_POLISH  Local search of a constrained call from the point x
  % (feasible or not): a small sequential quadratic programming method over
  % the real variables, with the integer ones held, then +-1 moves of each
  % integer variable, the real variables searched again after each move.
  % From an infeasible point it first heads for the feasible region (the
  % feasibility phase of the search uses it so).
  %
  %   info = constrained_polish (search, problem, x, budget)
  %
  %   search   the call's record: every evaluation goes through it, so the
  %            record keeps the best feasible point and every limit holds
  %   problem  the checked problem, with constraintLayer (the call's
  %            record keeps c and ceq at the points evaluated: vorlin
  %            ('search take', search)) and opts
  %   x        start point (integer variables on whole numbers)
  %   budget   most evaluations allowed; never exceeded
  %   info     struct: used (evaluations made), iterations, f and
  %            violation (of the best point of the polish by the rule below)
  %
  % Each step: the gradients of the cost and of every constraint by forward
  % differences (one batch of m points for m free real variables), a
  % quadratic model of the Lagrangian (damped BFGS) with the constraints
  % linearised, solved by an active-set method inside the box, and a line
  % search on the exact penalty f + mu * (sum(max(c, 0)) + sum(|ceq|)),
  % with a second-order correction when the full step is refused (the curve
  % of an active constraint). A step whose linearised constraints cannot
  % all hold is replaced by a least-squares step towards them. The points
  % are ordered by violation first (beyond ConstraintTolerance), then cost.
  %
  % A stop of the call raises vorlin:searchStop from the record, which the
  % caller catches.
  tol = problem.opts.ConstraintTolerance;
  lb = problem.lb;
  ub = problem.ub;
  isint = problem.types > 0;
  free = ~isint & ub > lb;
  idx = find (free);
  scale = ub(idx) - lb(idx);
  info = struct ('used', 0, 'iterations', 0, 'f', NaN, 'violation', Inf);
  x = x(:);
  point = evaluated (x);
  if (isempty (point))
    return;
  end
  info.f = point.f;
  info.violation = point.violation;
  if (any (free))
    point = real_search (point, budget - info.used);
  end
  % integer moves, each followed by a short search over the real variables
  ints = find (isint & ub > lb)';
  rounds = 0;
  while (~isempty (ints) && info.used < budget && rounds < 50)
    rounds = rounds + 1;
    moved = false;
    for j = ints
      for step = [-1, 1]
        % steps on in a direction while they gain
        while (true)
          xt = point.x;
          xt(j) = xt(j) + step;
          if (xt(j) < lb(j) || xt(j) > ub(j) || info.used >= budget)
            break;
          end
          trial = evaluated (xt);
          if (isempty (trial))
            break;
          end
          if (any (free))
            trial = real_search (trial, min (budget - info.used, 40 * (sum (free) + 1)));
          end
          if (~better (trial, point))
            break;
          end
          point = trial;
          moved = true;
        end
      end
    end
    if (~moved)
      break;
    end
    if (any (free) && info.used < budget)
      point = real_search (point, min (budget - info.used, 100 * (sum (free) + 1)));
    end
  end
  info.f = point.f;
  info.violation = point.violation;

  function p = evaluated (X)
    % the points X through the record, with their constraint values; []
    % when the budget cannot pay for them
    p = [];
    k = size (X, 2);
    if (info.used + k > budget)
      return;
    end
    vorlin ('search take', search);
    vorlin ('search evaluate', search, X);
    info.used = info.used + k;
    taken = vorlin ('search take', search);
    p = struct ('x', X, 'f', Inf (1, k), 'c', zeros (0, k), 'ceq', zeros (0, k), 'violation', Inf (1, k));
    if (numel (taken.f) == k)
      p.f = taken.f;
      p.c = taken.c;
      p.ceq = taken.ceq;
      p.violation = taken.violation;
    else
      % some evaluations raised an error taken as an invalid point
      nc = size (taken.c, 1);
      ne = size (taken.ceq, 1);
      p.c = zeros (nc, k);
      p.ceq = zeros (ne, k);
      for t = 1:k
        hit = find (all (taken.x == X(:, t), 1), 1);
        if (~isempty (hit))
          p.f(t) = taken.f(hit);
          p.c(:, t) = taken.c(:, hit);
          p.ceq(:, t) = taken.ceq(:, hit);
          p.violation(t) = taken.violation(hit);
        end
      end
    end
    bad = ~isfinite (p.f);
    p.f(bad) = Inf;
    p.violation(bad) = Inf;
  end

  function x = at (xc, u)
    % the point of scaled coordinates u in the free variables, inside the box
    x = xc;
    x(idx) = min (max (lb(idx) + u .* scale, lb(idx)), ub(idx));
  end

  function yes = better (a, b)
    % feasible (within tol) before infeasible; then the lower cost, or the
    % lower violation between infeasible points
    fa = a.violation <= tol;
    fb = b.violation <= tol;
    if (fa ~= fb)
      yes = fa;
    elseif (fa)
      yes = a.f < b.f;
    else
      yes = a.violation < b.violation || a.violation == b.violation && a.f < b.f;
    end
  end

  function best = real_search (point, share)
    % SQP over the free real variables, in coordinates scaled to the box
    first = info.used;
    best = point;
    if (~isfinite (point.f))
      return;
    end
    m = numel (idx);
    nc = numel (point.c);
    ne = numel (point.ceq);
    B = [];
    mu = 0;
    fresh_model = true;
    grad_old = [];
    lambda = zeros (nc + ne, 1);
    failures = 0;
    while (info.used - first + m + 1 <= share)
      info.iterations = info.iterations + 1;
      % forward differences, turned back at the upper bound
      xc = point.x;
      h = sqrt (eps) * max (abs (xc(idx)), 0.01 * scale);
      up = xc(idx) + h > ub(idx);
      h(up) = -h(up);
      X = repmat (xc, 1, m);
      X(sub2ind (size (X), idx', 1:m)) = xc(idx)' + h';
      diff = evaluated (X);
      if (isempty (diff) || any (~isfinite (diff.f)))
        break;
      end
      hs = (h ./ scale)';
      g = ((diff.f - point.f) ./ hs)';
      J = ([diff.c; diff.ceq] - [point.c; point.ceq]) ./ hs;
      gl = g + J' * lambda;
      if (isempty (B))
        % a first step of about a tenth of the box
        B = eye (m) * max (10 * norm (g), 1e-8 * (1 + abs (point.f)));
      end
      if (~isempty (grad_old))
        % damped BFGS update of the Lagrangian's model
        s = step_taken;
        y = gl - (grad_old + J_old' * lambda);
        if (fresh_model && s' * y > 0)
          B = (y' * y) / (s' * y) * eye (m);
          fresh_model = false;
        end
        Bs = B * s;
        sBs = s' * Bs;
        if (sBs > 0)
          sy = s' * y;
          if (sy < 0.2 * sBs)
            theta = 0.8 * sBs / (sBs - sy);
            y = theta * y + (1 - theta) * Bs;
            sy = s' * y;
          end
          if (sy > 0)
            B = B - (Bs * Bs') / sBs + (y * y') / sy;
          end
        end
      end
      u = (xc(idx) - lb(idx)) ./ scale;
      cv = [point.c; point.ceq];
      Jc = J(1:nc, :);
      Je = J(nc + 1:end, :);
      % the step d in scaled coordinates: A d <= b (constraints, box)
      A = [Jc; eye(m); -eye(m)];
      b = [-point.c; 1 - u; u];
      [d, mult, ok] = small_qp (B, g, A, b, Je, -point.ceq);
      if (ok)
        lambda = [mult(1:nc); mult(end - ne + 1:end)];
        mu = max (mu, 1.5 * max ([abs(lambda); 0]) + 1e-8 * (1 + abs (point.f)));
      else
        d = restoration_step (Jc, Je, point, u);
        mu = max (mu, 1e3 * (1 + abs (point.f)));
      end
      if (~all (isfinite (d)) || max (abs (d)) < 1e-12)
        break;
      end
      phi0 = point.f + mu * total_violation (point);
      slope = g' * d - mu * total_violation (point);
      grad_old = g;
      J_old = J;
      accepted = [];
      alpha = 1;
      for attempt = 1:8
        ut = min (max (u + alpha * d, 0), 1);
        trial = evaluated (at (xc, ut));
        if (isempty (trial))
          break;
        end
        if (merit (trial, mu) <= phi0 + 1e-4 * alpha * min (slope, 0))
          accepted = trial;
          break;
        end
        if (attempt == 1 && ok && nc + ne > 0)
          % second-order correction: back onto the constraints active in
          % the model, measured at the trial point
          active = [point.c + Jc * d >= -1e-8 * (1 + abs (point.c)); true(ne, 1)];
          if (any (active))
            Aw = J(active, :);
            cw = [trial.c; trial.ceq];
            corr = -pinv (Aw) * cw(active);
            ut = min (max (u + d + corr, 0), 1);
            trial = evaluated (at (xc, ut));
            if (isempty (trial))
              break;
            end
            if (merit (trial, mu) <= phi0 + 1e-4 * min (slope, 0))
              accepted = trial;
              break;
            end
          end
        end
        alpha = alpha / 4;
      end
      if (isempty (accepted))
        failures = failures + 1;
        if (failures >= 2 || fresh_model)
          break;
        end
        B = eye (m) * max (1, norm (B, 1));  % a shorter, safer model step
        grad_old = [];
        continue;
      end
      failures = 0;
      step_taken = (accepted.x(idx) - xc(idx)) ./ scale;
      gain = phi0 - merit (accepted, mu);
      point = accepted;
      if (better (point, best))
        best = point;
      end
      if (max (abs (step_taken)) < 1e-10 || gain <= 1e-12 * (1 + abs (point.f)) && point.violation <= tol)
        break;
      end
    end
    if (better (point, best))
      best = point;
    end
  end
end

function v = total_violation (p)
  v = sum (max (p.c, 0)) + sum (abs (p.ceq));
end

function v = merit (p, mu)
  v = p.f + mu * total_violation (p);
end

function d = restoration_step (Jc, Je, point, u)
  % least squares towards the violated inequalities and the equalities
  rows = point.c > 0;
  Jv = [Jc(rows, :); Je];
  r = [point.c(rows); point.ceq];
  if (isempty (r))
    d = zeros (size (u));
    return;
  end
  d = -pinv (Jv) * r;
  d = min (max (d, -u), 1 - u);
end

function [d, mult, ok] = small_qp (B, g, A, b, E, e)
  % min g'd + d'Bd/2 with A d <= b and E d = e, B positive definite: an
  % active-set method from the unconstrained minimum, adding the most
  % violated constraint and dropping one with a negative multiplier.
  % mult holds the multipliers of the rows of A, then those of E. ok is
  % false when the constraints cannot all hold (or the method stalls).
  m = numel (g);
  rows = size (A, 1);
  ne = size (E, 1);
  working = false (rows, 1);
  ok = false;
  d = -(B \ g);
  mult = zeros (rows + ne, 1);
  for iteration = 1:(3 * (rows + m) + 10)
    Aw = [E; A(working, :)];
    bw = [e; b(working)];
    k = size (Aw, 1);
    K = [B, Aw'; Aw, zeros(k)];
    if (rcond (K) < 1e-14)
      return;
    end
    solution = K \ [-g; bw];
    d = solution(1:m);
    nu = solution(m + 1:end);
    inequality = nu(ne + 1:end);
    active = find (working);
    if (any (inequality < -1e-12))
      [~, worst] = min (inequality);
      working(active(worst)) = false;
      continue;
    end
    r = A * d - b;
    r(working) = -Inf;
    [excess, j] = max (r);
    if (isempty (excess) || excess <= 1e-10 * (1 + max (abs (b))))
      mult(active) = inequality;
      mult(rows + 1:end) = nu(1:ne);
      ok = true;
      return;
    end
    if (k + 1 > m || rcond ([B, [Aw; A(j, :)]'; [Aw; A(j, :)], zeros(k + 1)]) < 1e-14)
      % row j depends on the working rows: it takes the place of the one
      % whose multiplier falls to zero first as row j enters
      r = Aw' \ A(j, :)';
      r = r(ne + 1:end);
      candidates = find (r > 1e-10);
      if (isempty (candidates))
        return;                   % the constraints cannot all hold
      end
      [~, t] = min (inequality(candidates) ./ r(candidates));
      working(active(candidates(t))) = false;
    end
    working(j) = true;
  end
end
