function d = reference_difference_derivatives(evaluate, x, fx, problem, with_hessian)
  % REFERENCE_DIFFERENCE_DERIVATIVES  Tangents (and, WITH_HESSIAN, the Hessian) at X
  % by finite differences, with the points evaluated by EVALUATE (f =
  % evaluate(X): the costs of the columns of X, Inf where a point is
  % invalid). The step of variable i is eps^(1/4) * max(|x(i)|, 1), at most
  % a quarter of its range, so it stays sound at a zero coordinate;
  % differences are central, or one-sided (three points, second order)
  % where a bound is nearer than the step. Integer and fixed variables get
  % NaN rows and columns. Invalid difference points give NaN entries.
  % d.count is the number of evaluations.
  %
  % The front end took the derivatives with these array statements before
  % the module's 'search derivatives' took them over; the tests hold the
  % command to them bit for bit.
  n = problem.n;
  active = find (problem.types < 0 & problem.ub > problem.lb);
  m = numel (active);
  h = min (eps ^ (1 / 4) * max (abs (x(active)), 1), (problem.ub(active) - problem.lb(active)) / 4);
  % Offsets of the two difference points: central (-h, +h), forward
  % (+h, +2h) or backward (-h, -2h); a factor of 1, -1, 2 or -2 scales h
  % exactly.
  forward = x(active) - h < problem.lb(active);
  backward = ~forward & x(active) + h > problem.ub(active);
  lo = (2 * forward - 1) .* h;
  hi = (1 + forward - 3 * backward) .* h;

  % All difference points, as columns: for each variable its lo and hi
  % points, then for each pair its four corners (hi/hi, hi/lo, lo/hi, lo/lo).
  % Every statement costs about as much as a cheap evaluation, so the
  % offsets of all the points are placed by linear index in one statement,
  % over -0, which added to x leaves every coordinate exactly as it is
  % (a signed zero too).
  first = active + (2 * (1:m)' - 2) * n;  % the lo point of each variable
  if (with_hessian && m > 1)
    % Pairs in the order k = 1..m, l = k+1..m; pair p takes the 4 columns
    % after column 2*m + 4*(p-1), which ends at linear index base(p).
    pairs = m * (m - 1) / 2;
    [L, K] = find (tril (true (m), -1));
    base = (2 * m + 4 * (0:pairs - 1)') * n;
    ik = active(K) + base;
    jl = active(L) + base;
    at = [first; first + n; ik; ik + n; ik + 2 * n; ik + 3 * n; jl; jl + n; jl + 2 * n; jl + 3 * n];
    offsets = [lo; hi; hi(K); hi(K); lo(K); lo(K); hi(L); lo(L); hi(L); lo(L)];
  else
    pairs = 0;
    at = [first; first + n];
    offsets = [lo; hi];
  end
  steps = -zeros (n, 2 * m + 4 * pairs);
  steps(at) = offsets;
  points = x(:, ones (1, 2 * m + 4 * pairs)) + steps;  % (indexing is far cheaper than repmat)
  f = evaluate (points);
  f(isinf (f)) = NaN;

  d = struct ('tangents', NaN (n, 1), 'hessian', [], 'count', size(points, 2));
  f_lo = f(1:2:2 * m)';
  f_hi = f(2:2:2 * m)';
  one_sided = forward | backward;
  t = (f_hi - f_lo) ./ (2 * h);
  sided = any (one_sided);
  if (sided)
    s = sign (hi) .* h;  % the step in the direction of the one-sided points
    t(one_sided) = (-3 * fx + 4 * f_lo(one_sided) - f_hi(one_sided)) ./ (2 * s(one_sided));
  end
  d.tangents(active) = t;
  if (~with_hessian)
    return;
  end
  H = NaN (n, n);
  diagonal = (f_hi - 2 * fx + f_lo) ./ (h .* h);
  if (sided)
    diagonal(one_sided) = (fx - 2 * f_lo(one_sided) + f_hi(one_sided)) ./ (h(one_sided) .* h(one_sided));
  end
  H((n + 1) * active - n) = diagonal;  % the diagonal entries (active, active)
  if (pairs > 0)
    corners = reshape (f(2 * m + (1:4 * pairs)), 4, pairs);
    across = (corners(1, :)' - corners(2, :)' - corners(3, :)' + corners(4, :)') ...
             ./ ((hi(K) - lo(K)) .* (hi(L) - lo(L)));
    H(active(K) + (active(L) - 1) * n) = across;
    H(active(L) + (active(K) - 1) * n) = across;
  end
  d.hessian = H;
end
