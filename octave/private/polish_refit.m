function [bx, bf, used, moved] = polish_refit(evaluate, x, f, lb, ub, isint, free, budget, tolf)
  % POLISH_REFIT  The +-1 moves of the integer parameters that leave the
  % valid region where the real parameters stay, judged once the real ones
  % are moved back into it. The real parameters walk along the edge of the
  % valid region of the current point (one steps, with growing steps, a
  % parameter whose step was invalid follows back to the valid side), and
  % the moved integers are tried at each point of the walk; at the first
  % point where one is valid, the lowest valid one is polished (each move
  % once), and kept when it ends below f. Where the edge ends inside the bounds, the walk's last
  % stretch is halved a few times. After a move, the same from the new
  % point.
  %
  %   [x, f, used, moved] = polish_refit(evaluate, x, f, lb, ub, isint, free, budget, tolf)
  %
  %   evaluate  handle: f = evaluate(X) gives the costs of the columns of X,
  %             Inf where a point is invalid
  %   x, f    start point (valid; integers on whole numbers) and its cost
  %   isint   logical mask of the integer parameters
  %   free    logical mask of the real parameters to move
  %   budget  most evaluations allowed; never exceeded
  %   tolf    a move must gain more than tolf * (1 + |f|)
  %
  %   x, f    the best point found, never worse than the start; moved is true
  %           when an integer parameter changed
  used = 0;
  moved = false;
  bx = x;
  bf = f;
  reals = find(free(:))';
  ints = find(isint(:) & ub(:) > lb(:))';
  if isempty(reals) || isempty(ints) || ~isfinite(f) || numel(reals) < 2
    return;
  end
  width = ub(:) - lb(:);
  h = 1e-3 * width;

  Y = [];
  polished = [];
  blocked = [];
  short = 60 * (numel(reals) + 1);
  start = x;
  % after a move, the moves from the new point, while they gain
  while used < budget && refit_once()
    x = bx;
    f = bf;
  end
  moved = any(bx(ints) ~= start(ints));

  function done = refit_once()
    done = false;
    % the integer moves that the current real parameters cannot follow: one
    % parameter by +-1, then two at once where there are few
    Y = integer_neighbours(x, lb, ub, ints, numel(ints) <= 4);
    if isempty(Y) || size(Y, 2) > budget - used
      return;
    end
    fy = ev(Y);
    Y = Y(:, isinf(fy));
    if isempty(Y)
      return;
    end
    polished = false(1, size(Y, 2));

    % which steps of the real parameters leave the valid region here
    blocked = false(numel(x), 2);
    for j = reals
      for b = 1:2
        xt = x;
        xt(j) = min(max(x(j) + (3 - 2 * b) * h(j), lb(j)), ub(j));
        if xt(j) ~= x(j) && used < budget
          blocked(j, b) = isinf(ev(xt));
        end
      end
    end

    for k = reals
      for s = [1, -1]
        for j = reals(any(blocked(reals, :), 2)')
          if j == k
            continue;
          end
          for b = find(blocked(j, :))
            if walk(k, s, j, 3 - 2 * b)
              done = true;
              return;
            end
            if used >= budget
              return;
            end
          end
        end
      end
    end
  end

  function done = walk(k, s, j, toward)
    % parameter k steps by s with growing steps; parameter j, whose step
    % TOWARD was invalid, moves the other way until the point is valid
    done = false;
    t = h(k);
    last_ok = 0;
    offset = 0;
    for q = 1:40
      [ok, z, offset] = along(k, s * t, j, toward, offset);
      if isempty(ok)
        return;                     % budget, or the step reached a bound
      end
      if ok
        last_ok = t;
        done = try_moves(z);
        if done || used >= budget || z(k) == lb(k) || z(k) == ub(k)
          return;                   % a move, or the walk reached a bound
        end
        t = t * 2;
        continue;
      end
      if last_ok == 0
        return;                     % no edge to follow this way
      end
      % the edge ends between last_ok and t: halve that stretch
      lo = last_ok;
      hi = t;
      for halving = 1:6
        mid = lo + (hi - lo) / 2;
        [ok, z] = along(k, s * mid, j, toward, 0);
        if isempty(ok)
          return;
        end
        if ok
          lo = mid;
          done = try_moves(z);
          if done || used >= budget
            return;
          end
        else
          hi = mid;
        end
      end
      return;
    end
  end

  function [ok, z, offset] = along(k, dk, j, toward, offset)
    % the point with parameter k moved by dk, moved the other way from
    % TOWARD along j until valid (from OFFSET, doubling); ok empty when the
    % step changes nothing or the budget ends
    ok = [];
    z = x;
    z(k) = min(max(x(k) + dk, lb(k)), ub(k));
    if z(k) == x(k) || used >= budget
      return;
    end
    inc = h(j);
    d = offset;
    for tries = 1:16
      zt = z;
      zt(j) = min(max(x(j) - toward * d, lb(j)), ub(j));
      if used >= budget
        ok = [];
        return;
      end
      if isfinite(ev(zt))
        ok = true;
        z = zt;
        offset = d;
        return;
      end
      target = x(j) - toward * d;
      if (toward < 0 && target >= ub(j)) || (toward > 0 && target <= lb(j))
        break;                      % no valid point before the bound
      end
      d = d + inc;
      inc = inc * 2;
    end
    ok = false;
  end

  function done = try_moves(z)
    % the moved integers at the real parameters of z, one by one until one
    % is valid, then the rest at once; the lowest valid one is polished and
    % kept when it ends lower
    done = false;
    for c = find(~polished)
      if used >= budget
        return;
      end
      yt = z;
      yt(ints) = Y(ints, c);
      ft = ev(yt);
      if isinf(ft)
        continue;
      end
      others = find(~polished);
      others = others(others > c);
      rest = z(:, ones(1, numel(others)));
      rest(ints, :) = Y(ints, others);
      pick = c;
      if ~isempty(rest) && size(rest, 2) <= budget - used
        fr = ev(rest);
        [low, r] = min(fr);
        if low < ft
          yt = rest(:, r);
          ft = low;
          pick = others(r);
        end
      end
      polished(pick) = true;        % each move is polished once a pass
      [xr, fr, u] = polish_edge(evaluate, yt, ft, lb, ub, free, min(budget - used, short), tolf);
      used = used + u;
      if fr < bf
        bf = fr;
        bx = xr;
      end
      done = fr < f - tolf * (1 + abs(f));
      return;
    end
  end

  function fx = ev(X)
    % counted evaluations of the columns of X; the best point seen is kept
    fx = evaluate(X);
    used = used + size(X, 2);
    [low, c] = min(fx);
    if low < bf
      bf = low;
      bx = X(:, c);
    end
  end
end
