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

  d = struct ('tangents', NaN (n, 1), 'hessian', [], 'count', 0, 'best_x', x, 'best_f', fx);
  m = numel (active);
  f_lo = zeros (m, 1);
  f_hi = zeros (m, 1);
  for k = 1:m
    [f_lo(k), d] = judged (d, fun, outputs, problem, shifted (x, active(k), lo(k)));
    [f_hi(k), d] = judged (d, fun, outputs, problem, shifted (x, active(k), hi(k)));
    i = active(k);
    if (forward(k) || backward(k))
      s = sign (hi(k)) * h(k);  % the step in the direction of the points
      d.tangents(i) = (-3 * fx + 4 * f_lo(k) - f_hi(k)) / (2 * s);
    else
      d.tangents(i) = (f_hi(k) - f_lo(k)) / (2 * h(k));
    end
  end
  if (! with_hessian)
    return;
  end
  H = NaN (n, n);
  for k = 1:m
    i = active(k);
    if (forward(k) || backward(k))
      H(i, i) = (fx - 2 * f_lo(k) + f_hi(k)) / (h(k) * h(k));
    else
      H(i, i) = (f_hi(k) - 2 * fx + f_lo(k)) / (h(k) * h(k));
    end
  end
  for k = 1:m
    for l = k + 1:m
      i = active(k);
      j = active(l);
      [f_pp, d] = judged (d, fun, outputs, problem, shifted (shifted (x, i, hi(k)), j, hi(l)));
      [f_pm, d] = judged (d, fun, outputs, problem, shifted (shifted (x, i, hi(k)), j, lo(l)));
      [f_mp, d] = judged (d, fun, outputs, problem, shifted (shifted (x, i, lo(k)), j, hi(l)));
      [f_mm, d] = judged (d, fun, outputs, problem, shifted (shifted (x, i, lo(k)), j, lo(l)));
      H(i, j) = (f_pp - f_pm - f_mp + f_mm) / ((hi(k) - lo(k)) * (hi(l) - lo(l)));
      H(j, i) = H(i, j);
    end
  end
  d.hessian = H;
end

function y = shifted (x, i, offset)
  y = x;
  y(i) = x(i) + offset;
end

% The cost at y; NaN when the point is invalid. Keeps the lowest valid one.
function [f, d] = judged (d, fun, outputs, problem, y)
  [f, valid] = evaluate_point (fun, outputs, y, problem);
  d.count = d.count + 1;
  if (! valid)
    f = NaN;
  elseif (f < d.best_f)
    d.best_f = f;
    d.best_x = y;
  end
end
