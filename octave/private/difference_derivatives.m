function d = difference_derivatives (fun, outputs, x, fx, problem, with_hessian)
  % DIFFERENCE_DERIVATIVES  Tangents (and, WITH_HESSIAN, the Hessian) of
  % FUN at X by finite differences. The step of variable i is
  % eps^(1/4) * max(|x(i)|, 1), at most a quarter of its range, so it stays
  % sound at a zero coordinate; differences are central, or one-sided
  % (three points, second order) where a bound is nearer than the step.
  % Integer and fixed variables get NaN rows and columns. Invalid
  % difference points give NaN entries. d.count is the number of
  % evaluations; d.best_x/d.best_f the lowest valid point seen (x itself
  % when none is lower).
  n = problem.n;
  active = find (problem.types < 0 & problem.ub > problem.lb);
  m = numel (active);
  h = min (eps ^ (1 / 4) * max (abs (x(active)), 1), (problem.ub(active) - problem.lb(active)) / 4);
  % Offsets of the two difference points: central (-h, +h), forward
  % (+h, +2h) or backward (-h, -2h).
  lo = -h;
  hi = h;
  forward = x(active) - h < problem.lb(active);
  backward = ! forward & x(active) + h > problem.ub(active);
  lo(forward) = h(forward);
  hi(forward) = 2 * h(forward);
  lo(backward) = -h(backward);
  hi(backward) = -2 * h(backward);

  % All difference points, as columns: for each variable its lo and hi
  % points, then for each pair its four corners (hi/hi, hi/lo, lo/hi, lo/lo).
  pairs = 0;
  if (with_hessian)
    pairs = m * (m - 1) / 2;
  end
  points = repmat (x, 1, 2 * m + 4 * pairs);
  for k = 1:m
    points(active(k), 2 * k - 1) += lo(k);
    points(active(k), 2 * k) += hi(k);
  end
  column = 2 * m;
  if (with_hessian)
    for k = 1:m
      for l = k + 1:m
        i = active(k);
        j = active(l);
        points([i j], column + (1:4)) += [hi(k), hi(k), lo(k), lo(k); hi(l), lo(l), hi(l), lo(l)];
        column += 4;
      end
    end
  end
  f = judged_costs (fun, outputs, points, problem);

  d = struct ('tangents', NaN (n, 1), 'hessian', [], 'count', columns (points), 'best_x', x, 'best_f', fx);
  [lowest, where] = min (f);
  if (! isempty (lowest) && lowest < fx)
    d.best_f = lowest;
    d.best_x = points(:, where);
  end
  f_lo = f(1:2:2 * m)';
  f_hi = f(2:2:2 * m)';
  one_sided = forward | backward;
  s = sign (hi) .* h;  % the step in the direction of the one-sided points
  t = (f_hi - f_lo) ./ (2 * h);
  t(one_sided) = (-3 * fx + 4 * f_lo(one_sided) - f_hi(one_sided)) ./ (2 * s(one_sided));
  d.tangents(active) = t;
  if (! with_hessian)
    return;
  end
  H = NaN (n, n);
  diagonal = (f_hi - 2 * fx + f_lo) ./ (h .* h);
  diagonal(one_sided) = (fx - 2 * f_lo(one_sided) + f_hi(one_sided)) ./ (h(one_sided) .* h(one_sided));
  H(sub2ind ([n n], active, active)) = diagonal;
  column = 2 * m;
  for k = 1:m
    for l = k + 1:m
      i = active(k);
      j = active(l);
      corners = f(column + (1:4));
      H(i, j) = (corners(1) - corners(2) - corners(3) + corners(4)) / ((hi(k) - lo(k)) * (hi(l) - lo(l)));
      H(j, i) = H(i, j);
      column += 4;
    end
  end
  d.hessian = H;
end
