function result = axis_sweep(problem, search, x, f, points)
  % AXIS_SWEEP  The pass along the axes as the module makes it inside
  % vorlin('search restarts', ...), written out as the reference the tests
  % hold the module's pass to. One pass along the axes from x: for each
  % free variable in turn, POINTS values spread evenly over its range (the
  % middles of as
  % many equal cells; for an integer variable its whole numbers, or as many
  % of them spread evenly), with the other variables where the pass has
  % taken them, evaluated as one batch through the call's record. The
  % variable moves to the lowest value found when it lowers the cost. On a
  % problem whose cost is a sum over the variables this finds the basin of
  % each variable in one pass; on the others it costs one batch a variable.
  %
  %   result = axis_sweep(problem, search, x, f, points)
  %
  %   problem  the checked problem (lb, ub, types)
  %   search   the id of the call's record
  %   x, f     the start (a column inside the bounds) and its cost
  %   points   values tried per variable (at least 2)
  %
  %   result has the fields x and f (where the pass ended; f is the cost
  %   of x, as the record returned it), used (evaluations made) and stop
  %   (true when a limit of the call ended the pass: the record then holds
  %   the best point).
  %
  % Example (on a record id whose box is lb, ub, types):
  %   swept = axis_sweep(struct('lb', lb, 'ub', ub, 'types', types), id, x, f, 100);
  lb = problem.lb(:);
  ub = problem.ub(:);
  free = find(ub > lb)';
  result = struct('x', x(:), 'f', f, 'used', 0, 'stop', false);
  for i = free
    if problem.types(i) > 0
      values = ceil(lb(i)):floor(ub(i));
      if numel(values) > points
        values = unique(round(lb(i) + ((1:points) - 0.5) * ((ub(i) - lb(i)) / points)));
      end
    else
      values = lb(i) + ((1:points) - 0.5) * ((ub(i) - lb(i)) / points);
    end
    values = values(values ~= result.x(i));
    if isempty(values)
      continue;
    end
    X = result.x(:, ones(1, numel(values)));
    X(i, :) = values;
    try
      costs = vorlin('search evaluate', search, X);
    catch err
      if ~strcmp(err.identifier, 'vorlin:searchStop')
        rethrow(err);
      end
      result.stop = true;
      return;
    end
    result.used = result.used + numel(values);
    [low, at] = min(costs);
    if low < result.f || isnan(result.f) && isfinite(low)
      result.f = low;
      result.x(i) = values(at);
    end
  end
end
