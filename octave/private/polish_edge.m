function [bx, bf, used] = polish_edge(fun2, x, f, lb, ub, free, budget)
  % POLISH_EDGE  Pattern search over the parameters marked in FREE that
  % follows the edge of the valid region: where the best point lies on that
  % edge, a move of one parameter that leaves the valid region, or that only
  % costs more, is followed by a move of a parameter whose step was invalid,
  % back to the edge (found by bisection). So the search slides along a
  % curved edge, which no move of one parameter alone can, and ends in the
  % corner where the edge meets another edge or a bound.
  %
  %   [x, f, used] = polish_edge(fun2, x, f, lb, ub, free, budget)
  %
  %   fun2    handle returning [cost, valid]; invalid points count as +Inf
  %   x, f    start point (valid) and its cost
  %   free    logical mask of the parameters to move
  %   budget  most evaluations allowed; never exceeded
  %
  %   x, f come back as the best point evaluated, never worse than the
  %   start; used counts the evaluations.
  used = 0;
  bx = x;
  bf = f;
  idx = find(free(:))';
  m = numel(idx);
  if m == 0 || ~isfinite(f) || budget <= 0
    return;
  end
  width = ub(:) - lb(:);
  step = 1e-3 * width;
  while used < budget && max(step(idx) ./ width(idx)) > 1e-13
    [gained, blocked, probes] = axis_moves();
    if gained
      continue;
    end
    if ~any(blocked(:)) || ~slides(blocked, probes)
      step(idx) = step(idx) / 4;
    end
  end

  function [gained, blocked, probes] = axis_moves()
    % one step of each parameter each way, kept where it gains; blocked(k, s)
    % marks a step that left the valid region (s = 1: up, 2: down), probes
    % keeps each step's point and cost for the slides
    gained = false;
    blocked = false(m, 2);
    probes = struct('x', cell(m, 2), 'f', Inf);
    signs = [1, -1];
    for k = 1:m
      i = idx(k);
      for s = 1:2
        xt = x;
        xt(i) = min(max(x(i) + signs(s) * step(i), lb(i)), ub(i));
        if xt(i) == x(i) || used >= budget
          continue;
        end
        ft = ev(xt);
        probes(k, s).x = xt;
        probes(k, s).f = ft;
        if ft < f
          x = xt;
          f = ft;
          step(i) = step(i) * 2;
          gained = true;
          break;
        end
        blocked(k, s) = isinf(ft);
      end
    end
  end

  function gained = slides(blocked, probes)
    % each step that did not gain, followed by a move back to the edge along
    % a parameter whose step was blocked; the first that gains is kept
    gained = false;
    signs = [1, -1];
    for k = 1:m
      for s = 1:2
        if isempty(probes(k, s).x)
          continue;
        end
        for j = find(any(blocked, 2))'
          if j == k
            continue;
          end
          for b = find(blocked(j, :))
            if used >= budget
              return;
            end
            [xt, ft] = to_edge(probes(k, s).x, probes(k, s).f, idx(j), signs(b));
            if ft < f
              x = xt;
              f = ft;
              step(idx(k)) = step(idx(k)) * 2;
              gained = true;
              return;
            end
          end
        end
      end
    end
  end

  function [xe, fe] = to_edge(y, fy, j, toward)
    % move parameter j of y to the edge of the valid region on the side
    % TOWARD (+1 up, -1 down): from an invalid y away from that side until
    % valid, from a valid y toward it while the cost falls; then bisect
    % between the last valid and the first invalid value
    xe = y;
    fe = fy;
    if isinf(fy)
      dir = -toward;
    else
      dir = toward;
    end
    t = step(j);
    inner = y(j);           % the side of the edge y lies on
    outer = NaN;
    fin = fy;
    for tries = 1:30
      if used >= budget
        return;
      end
      v = min(max(y(j) + dir * t, lb(j)), ub(j));
      if v == inner
        break;
      end
      xt = y;
      xt(j) = v;
      ft = ev(xt);
      if isinf(fy)
        if isfinite(ft)
          outer = inner;    % last invalid value
          inner = v;        % first valid one
          fin = ft;
          xe = xt;
          fe = ft;
          break;
        end
        inner = v;
      else
        if isinf(ft)
          outer = v;
          break;
        end
        if ft >= fin
          return;           % the cost rises before the edge: not an edge
        end
        inner = v;
        fin = ft;
        xe = xt;
        fe = ft;
      end
      t = t * 2;
    end
    if isinf(fe) || isnan(outer)
      return;
    end
    % bisection: inner valid, outer invalid
    tol = 1e-3 * step(j);
    while abs(outer - inner) > tol && used < budget
      v = inner + (outer - inner) / 2;
      if v == inner || v == outer
        break;
      end
      xt = y;
      xt(j) = v;
      ft = ev(xt);
      if isinf(ft)
        outer = v;
      else
        inner = v;
        if ft < fe
          xe = xt;
          fe = ft;
        end
      end
    end
  end

  function fx = ev(X)
    % one counted evaluation; the best point seen is kept
    fx = evaluate_point(fun2, X);
    used = used + 1;
    if fx < bf
      bf = fx;
      bx = X;
    end
  end
end
