function [x, f, used, moved] = quadratic_integer_step(evaluate, x, f, lb, ub, isint, budget, tolf)
  % QUADRATIC_INTEGER_STEP  A move of the integer parameters chosen by a
  % quadratic model of the cost around x: the model is fitted by differences
  % over every free parameter (steps of 1 for the integer ones), its real
  % parameters are minimised out for each choice of the integers, and the
  % few integer vectors of lowest model cost inside the bounds are found by
  % a depth-first search over the model's ellipsoids. Each of them, with
  % its real parameters where the model puts them, is evaluated once.
  % Integer moves that only pay several units away along a narrow valley,
  % which +-1 moves cannot find, are found this way.
  %
  %   [x, f, used, moved] = quadratic_integer_step(evaluate, x, f, lb, ub, isint, budget, tolf)
  %
  %   evaluate  handle: f = evaluate(X) gives the costs of the columns of X,
  %             Inf where a point is invalid
  %   x, f    start point (integer parameters on whole numbers) and its cost
  %   isint   logical mask of the integer parameters
  %   budget  most evaluations allowed; never exceeded
  %   tolf    a move must lower the cost by more than tolf * (1 + |f|)
  %
  %   x, f    the best point, never worse than the start; moved is true when
  %           the step lowered the cost. Nothing is moved when a difference
  %           point is invalid, the model is not convex, or the budget cannot
  %   pay for the model and its candidates.
  used = 0;
  moved = false;
  isint = logical(isint(:));
  candidates = 8;
  if ~isfinite(f)
    return;
  end
  % the parameters in the model: free ones that have two neighbours at
  % their step inside the bounds
  width = ub(:) - lb(:);
  h = 1e-3 * width;
  h(isint) = 1;
  [a, b, usable] = step_pair(x(:), lb(:), ub(:), h);
  v = find(width > 0 & usable);
  vi = isint(v);
  if ~any(vi)
    return;
  end
  m = numel(v);
  need = 2 * m + m * (m - 1) / 2;
  if need + candidates > budget
    return;
  end
  a = a(v);
  b = b(v);
  % the points: x + a_i e_i, x + b_i e_i, then x + a_i e_i + a_j e_j
  x_column = x(:);
  X = x_column(:, ones(1, need));   % copies by indexing: far cheaper than repmat
  col = 0;
  for i = 1:m
    X(v(i), col + 1) = x(v(i)) + a(i);
    X(v(i), col + 2) = x(v(i)) + b(i);
    col = col + 2;
  end
  for i = 1:m - 1
    for j = i + 1:m
      col = col + 1;
      X(v(i), col) = x(v(i)) + a(i);
      X(v(j), col) = x(v(j)) + a(j);
    end
  end
  % the model is fitted around the start point x0, whatever the best
  % point becomes
  x0 = x;
  f0 = f;
  fx = evaluate(X);
  used = need;
  keep_best(X, fx);
  if ~all(isfinite(fx))
    return;
  end
  fa = fx(1:2:2 * m)';
  fb = fx(2:2:2 * m)';
  % a parabola through (0, f0), (a, fa), (b, fb) in each parameter
  ra = (fa - f0) ./ a;
  rb = (fb - f0) ./ b;
  H = diag(2 * (ra - rb) ./ (a - b));
  g = ra - 0.5 * diag(H) .* a;
  col = 2 * m;
  for i = 1:m - 1
    for j = i + 1:m
      col = col + 1;
      H(i, j) = (fx(col) - fa(i) - fa(j) + f0) / (a(i) * a(j));
      H(j, i) = H(i, j);
    end
  end
  if ~all(isfinite(H(:)))
    return;                       % differences too large to model
  end
  % minimise the real parameters out: the model in the integer ones alone
  I = find(vi);
  R = find(~vi);
  if isempty(R)
    S = H;
    gs = g;
  else
    [CR, bad] = chol(H(R, R));
    if bad
      return;
    end
    A = CR \ (CR' \ [g(R), H(R, I)]);
    S = H(I, I) - H(I, R) * A(:, 2:end);
    gs = g(I) - H(I, R) * A(:, 1);
  end
  S = (S + S') / 2;
  [U, bad] = chol(S);
  if bad
    return;
  end
  xi = x0(v(I));
  centre = xi - U \ (U' \ gs);
  Z = lowest_lattice_points(U, centre, lb(v(I)), ub(v(I)), candidates + 1);
  Z(:, all(Z == xi, 1)) = [];
  Z = Z(:, 1:min(candidates, size(Z, 2)));
  if isempty(Z) || used + size(Z, 2) > budget
    return;
  end
  Y = x0(:, ones(1, size(Z, 2)));
  Y(v(I), :) = Z;
  if ~isempty(R)
    dR = -A(:, 1) - A(:, 2:end) * (Z - xi);
    Y(v(R), :) = min(max(x0(v(R)) + dR, lb(v(R))), ub(v(R)));
  end
  fy = evaluate(Y);
  used = used + size(Y, 2);
  keep_best(Y, fy);

  function keep_best(P, fp)
    % the best of the points P becomes x when it is lower; a gain of more
    % than tolf * (1 + |f|) counts as a move
    [low, k] = min(fp);
    if low < f
      moved = moved || low < f - tolf * (1 + abs(f));
      x = P(:, k);
      f = low;
    end
  end
end

function [a, b, usable] = step_pair(x, lb, ub, h)
  % two distinct offsets per parameter inside the bounds: +-h where both
  % fit, otherwise two steps away from the bound that is too near
  a = h;
  b = -h;
  up = x + h <= ub;
  down = x - h >= lb;
  only_down = ~up & down;
  a(only_down) = -h(only_down);
  b(only_down) = -2 * h(only_down);
  only_up = up & ~down;
  b(only_up) = 2 * h(only_up);
  usable = (up & down) | (only_down & x - 2 * h >= lb) | (only_up & x + 2 * h <= ub);
end

function Z = lowest_lattice_points(U, centre, lo, hi, count)
  % the COUNT integer vectors z within [lo, hi] of lowest |U (z - centre)|,
  % nearest first, by a depth-first search from the last coordinate that
  % prunes with the COUNT-th distance found so far; the search visits at
  % most a fixed number of nodes
  p = numel(centre);
  st = struct('U', U, 'c', centre, 'lo', lo, 'hi', hi, 'count', count, ...
              'dist', zeros(1, 0), 'Z', zeros(p, 0), 'nodes', 0, 'cap', 2000);
  st = descend(st, p, zeros(p, 1), 0);
  [~, order] = sort(st.dist);
  Z = st.Z(:, order);
end

function st = descend(st, k, z, above)
  p = numel(st.c);
  ck = st.c(k);
  if k < p
    ck = ck - st.U(k, k + 1:p) * (z(k + 1:p) - st.c(k + 1:p)) / st.U(k, k);
  end
  % the nearest values first, at most 64 either side of the centre
  first = max(st.lo(k), min(st.hi(k), floor(ck) - 64));
  last = min(st.hi(k), max(st.lo(k), ceil(ck) + 64));
  vals = first:last;
  [~, order] = sort(abs(vals - ck));
  for t = order
    st.nodes = st.nodes + 1;
    if st.nodes > st.cap
      return;
    end
    d = above + (st.U(k, k) * (vals(t) - ck)) ^ 2;
    if numel(st.dist) >= st.count && d >= max(st.dist)
      break;                      % the values further out cost more still
    end
    z(k) = vals(t);
    if k == 1
      if numel(st.dist) >= st.count
        [~, worst] = max(st.dist);
        st.dist(worst) = [];
        st.Z(:, worst) = [];
      end
      st.dist(end + 1) = d;
      st.Z(:, end + 1) = z;
    else
      st = descend(st, k - 1, z, d);
    end
  end
end
