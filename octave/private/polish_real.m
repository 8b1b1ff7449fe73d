function [bx, bf, used, info] = polish_real(evaluate, x, f, lb, ub, free, budget, tolf, record, resumed)
  % POLISH_REAL  Bounded quasi-Newton search over the parameters marked in
  % FREE; the others stay where they are.
  %
  %   [x, f, used, info] = polish_real(evaluate, x, f, lb, ub, free, budget, tolf)
  %   [x, f, used, info] = polish_real(evaluate, x, f, lb, ub, free, budget, tolf, record)
  %   [x, f, used, info] = polish_real(evaluate, x, f, lb, ub, free, budget, tolf, record, resumed)
  %
  %   evaluate  handle: f = evaluate(X) gives the costs of the columns of X,
  %             Inf where a point is invalid
  %   x, f    start point and its cost
  %   free    logical mask of the parameters to move
  %   budget  most evaluations allowed
  %   tolf    a step that gains less than tolf * (1 + |f|) counts as a stall
  %   record  the id of the call's record that evaluate evaluates through,
  %           or [] (the default): with an id the module takes the
  %           iterations itself ('search polish'), the same points in the
  %           same order; the edge and compass searches stay here
  %   resumed what 'search polish' gave for these operands when the module
  %           made its iterations already (fields x, f, used, iterations,
  %           reason, sawInvalid), or [] (the default): the search goes on
  %           from there
  %
  %   The gradient comes from forward differences (backward at an upper
  %   bound), switched to central differences once forward steps stop
  %   paying; the direction from a BFGS inverse Hessian on the parameters not
  %   held at a bound; the step from a backtracking search projected into the
  %   box. x, f come back as the best point evaluated, never worse than the
  %   start; used counts the evaluations; info has iterations, reason and
  %   sawInvalid (true when some point evaluated was invalid). Where points
  %   were invalid, the search ends with polish_edge, which follows the edge
  %   of the valid region; it takes over early once three iterations in a
  %   row made only short steps, or none, beside invalid points.
  if nargin < 9
    record = [];
  end
  if nargin < 10
    resumed = [];
  end
  used = 0;
  bx = x;
  bf = f;
  info = struct('iterations', 0, 'reason', 'budget', 'sawInvalid', false);
  idx = find(free(:));
  m = numel(idx);
  if m == 0 || ~isfinite(f)
    info.reason = 'nothing to move';
    return;
  end
  width = ub(idx) - lb(idx);
  central = false;
  saw_invalid = false;
  H = [];
  stalls = 0;
  invalid_steps = 0;             % invalid points met by the line searches
  counted = 0;
  at_edge = 0;                   % iterations in a row whose steps met them
  ok = false;
  if ~isempty(resumed)
    bx = resumed.x;
    bf = resumed.f;
    used = resumed.used;
    info.iterations = resumed.iterations;
    info.reason = resumed.reason;
    saw_invalid = resumed.sawInvalid;
  elseif ~isempty(record)
    % the module takes the iterations below, the same points in the same
    % order: each statement here costs about as much as a cheap evaluation
    [bx, bf, used, info.iterations, info.reason, saw_invalid] = vorlin('search polish', record, ...
        struct('x', x, 'f', f, 'index', idx, 'lower', lb, 'upper', ub, 'width', width, 'budget', budget, ...
               'tolf', tolf));
  else
    [g, ok] = gradient_at(x, f);
  end
  while ok
    at_edge = (at_edge + 1) * (invalid_steps > counted);
    counted = invalid_steps;
    if at_edge >= 3
      info.reason = 'edge';      % the edge search takes over
      break;
    end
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
    before = invalid_steps;
    [moved, xt, ft] = line_search(x, f, xi, d, pg' * d);
    if moved && invalid_steps > before && max(abs(xt(idx) - xi) ./ width) >= 1e-3
      invalid_steps = before;       % a long step: not stuck at an edge yet
    end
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

  info.sawInvalid = saw_invalid;
  if saw_invalid && used < budget
    % the best point may lie on the edge of the valid region: follow it
    [bx, bf, u] = polish_edge(evaluate, bx, bf, lb, ub, free, min(budget - used, 300 * m), tolf);
    used = used + u;
  elseif strcmp(info.reason, 'no descent')
    compass_search();
  end

  % The nested functions below share every variable name with this one:
  % a name they assign is the search's own unless it is an argument.
  function compass_search()
    % where no direction of descent is found (an invalid region, a kink):
    % move one parameter at a time, by steps that shrink when none gains
    x = bx;
    f = bf;
    step = 1e-3 * width;
    stop_at = min(budget, used + 60 * m);
    while used < stop_at && max(step ./ width) > 1e-12
      gained = false;
      for k = 1:m
        i = idx(k);
        for sgn = [1, -1]
          xt = x;
          xt(i) = min(max(x(i) + sgn * step(k), lb(i)), ub(i));
          if xt(i) == x(i) || used >= stop_at
            continue;
          end
          ft = ev(xt);
          if ft < f
            x = xt;
            f = ft;
            gained = true;
            step(k) = step(k) * 2;
            break;
          end
        end
      end
      if ~gained
        step = step / 4;
      end
    end
  end

  function fx = ev(X)
    % counted evaluations of the columns of X; the best point seen is kept
    fx = evaluate(X);
    used = used + size(X, 2);
    saw_invalid = saw_invalid || any(isinf(fx));
    [low, j] = min(fx);
    if low < bf
      bf = low;
      bx = X(:, j);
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
      if all(xt == x)
        break;
      end
      ft = ev(xt);
      invalid_steps = invalid_steps + isinf(ft);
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
    % difference gradient at x0, its points evaluated in one batch; ok false
    % when the budget cannot pay for it
    g = zeros(m, 1);
    scale = max(abs(x0(idx)), 1e-3 * width);
    h = zeros(m, 1);
    if central
      h = eps ^ (1 / 3) * scale;
      both = x0(idx) + h <= ub(idx) & x0(idx) - h >= lb(idx);
    else
      both = false(m, 1);
    end
    h(~both) = sqrt(eps) * scale(~both);
    flip = ~both & x0(idx) + h > ub(idx);
    h(flip) = -h(flip);
    % a box narrower than the step: step to the farther bound instead, so
    % that no point leaves the box
    out = ~both & x0(idx) + h < lb(idx);
    if any(out)
      up = ub(idx) - x0(idx);
      down = lb(idx) - x0(idx);
      h(out) = up(out);
      lower = out & -down > up;
      h(lower) = down(lower);
    end
    ok = budget - used >= m + sum(both);
    if ~ok
      return;
    end
    % copies of x0 by indexing, each step placed by linear index (repmat
    % and sub2ind cost more than a cheap evaluation)
    X = x0(:, ones(1, m + sum(both)));
    length_x = size(X, 1);
    X(idx(:)' + (0:m - 1) * length_x) = x0(idx(:))' + h(:)';
    twice = find(both)';
    rows = reshape(idx(twice), 1, []);
    X(rows + (m - 1 + (1:numel(twice))) * length_x) = x0(rows)' - reshape(h(twice), 1, []);
    if any(out)
      X = min(max(X, lb), ub);      % no rounding past a bound either
    end
    costs = ev(X);                  % not f: that name is the search's own
    fp = costs(1:m)';
    fm = NaN(m, 1);
    fm(twice) = costs(m + 1:end)';
    one = ~both & isfinite(fp);
    g(one) = (fp(one) - f0) ./ h(one);
    two = both & isfinite(fp) & isfinite(fm);
    g(two) = (fp(two) - fm(two)) ./ (2 * h(two));
  end
end
