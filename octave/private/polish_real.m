function [bx, bf, used, info] = polish_real(fun2, x, f, lb, ub, free, budget, tolf)
  % POLISH_REAL  Bounded quasi-Newton search over the parameters marked in
  % FREE; the others stay where they are.
  %
  %   [x, f, used, info] = polish_real(fun2, x, f, lb, ub, free, budget, tolf)
  %
  %   fun2    handle returning [cost, valid]
  %   x, f    start point and its cost
  %   free    logical mask of the parameters to move
  %   budget  most evaluations allowed
  %   tolf    a step that gains less than tolf * (1 + |f|) counts as a stall
  %
  %   The gradient comes from forward differences (backward at an upper
  %   bound), switched to central differences once forward steps stop
  %   paying; the direction from a BFGS inverse Hessian on the parameters not
  %   held at a bound; the step from a backtracking search projected into the
  %   box. x, f come back as the best point evaluated, never worse than the
  %   start; used counts the evaluations; info has iterations and reason.
  used = 0;
  bx = x;
  bf = f;
  info = struct('iterations', 0, 'reason', 'budget');
  idx = find(free(:));
  m = numel(idx);
  if m == 0 || ~isfinite(f)
    info.reason = 'nothing to move';
    return;
  end
  width = ub(idx) - lb(idx);
  central = false;
  H = [];
  stalls = 0;
  [g, ok] = gradient_at(x, f);
  while ok
    info.iterations = info.iterations + 1;
    xi = x(idx);
    held = (xi <= lb(idx) & g > 0) | (xi >= ub(idx) & g < 0);
    pg = g;
    pg(held) = 0;
    if max(abs(pg) .* width) <= 1e-15 * (1 + abs(f))
      info.reason = 'stationary';
      break;
    end
    d = zeros(m, 1);
    if ~isempty(H)
      d(~held) = -H(~held, ~held) * pg(~held);
    end
    if isempty(H) || pg' * d >= 0
      % steepest descent, the largest move a tenth of its range
      H = [];
      d = -pg * (0.1 / max(abs(pg) ./ width));
    end
    [moved, xt, ft] = line_search(x, f, xi, d, pg' * d);
    if ~moved
      if used >= budget
        break;
      end
      if ~central
        central = true;             % last digits: central differences
        H = [];
        [g, ok] = gradient_at(x, f);
        continue;
      end
      if ~isempty(H)
        H = [];                     % retry once along steepest descent
        continue;
      end
      info.reason = 'no descent';
      break;
    end
    gain = f - ft;
    s = xt(idx) - xi;
    x = xt;
    f = ft;
    [gn, ok] = gradient_at(x, f);
    if ~ok
      break;
    end
    y = gn - g;
    sy = s' * y;
    if sy > 1e-12 * norm(s) * norm(y)
      if isempty(H)
        H = eye(m) * (sy / (y' * y));
      end
      rho = 1 / sy;
      Hy = H * y;
      H = H - rho * (s * Hy' + Hy * s') + (rho * rho * (y' * Hy) + rho) * (s * s');
    end
    g = gn;
    if gain <= tolf * (1 + abs(f))
      stalls = stalls + 1;
      if stalls >= 3
        if central
          info.reason = 'converged';
          break;
        end
        central = true;
        stalls = 0;
        [g, ok] = gradient_at(x, f);
      end
    else
      stalls = 0;
    end
  end

  function ft = ev(xt)
    % one counted evaluation; the best point seen is kept
    ft = evaluate_point(fun2, xt);
    used = used + 1;
    if ft < bf
      bf = ft;
      bx = xt;
    end
  end

  function [moved, xt, ft] = line_search(x, f, xi, d, slope)
    step = 1;
    moved = false;
    xt = x;
    ft = f;
    while used < budget
      xt = x;
      xt(idx) = min(max(xi + step * d, lb(idx)), ub(idx));
      if isequal(xt, x)
        break;
      end
      ft = ev(xt);
      if ft < f && ft <= f + 1e-4 * step * slope
        moved = true;
        return;
      end
      step = step * 0.25;
      if step * max(abs(d) ./ width) < 1e-16
        break;
      end
    end
    xt = x;
    ft = f;
  end

  function [g, ok] = gradient_at(x0, f0)
    % difference gradient at x0; ok false when the budget cannot pay for it
    g = zeros(m, 1);
    ok = budget - used >= (1 + central) * m;
    if ~ok
      return;
    end
    for k = 1:m
      i = idx(k);
      scale = max(abs(x0(i)), 1e-3 * width(k));
      xp = x0;
      if central
        h = eps ^ (1 / 3) * scale;
        if x0(i) + h <= ub(i) && x0(i) - h >= lb(i)
          xp(i) = x0(i) + h;
          fp = ev(xp);
          xp(i) = x0(i) - h;
          fm = ev(xp);
          if isfinite(fp) && isfinite(fm)
            g(k) = (fp - fm) / (2 * h);
          end
          continue;
        end
      end
      h = sqrt(eps) * scale;
      if x0(i) + h > ub(i)
        h = -h;
      end
      xp(i) = x0(i) + h;
      fp = ev(xp);
      if isfinite(fp)
        g(k) = (fp - f0) / h;
      end
    end
  end
end
