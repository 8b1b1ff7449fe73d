function f = evaluate_point(fun2, X)
  % EVALUATE_POINT  Costs of the points in the columns of X for the local
  % searches: a point that its cost function marks invalid, or whose cost is
  % NaN or of magnitude 1e18 or more, counts as +Inf so that it can never
  % become the best point.
  %
  %   f = evaluate_point(fun2, X)
  %
  %   fun2   handle [cost, valid] = fun2(X), one element of each per column
  %   f      row of costs, Inf where a point cannot be used
  [cost, valid] = fun2(X);
  f = double(cost(:)');
  usable = logical(valid(:)') & isfinite(f) & abs(f) < 1e18;
  f(~usable) = Inf;
end
