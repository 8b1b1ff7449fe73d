function [f, valid] = evaluate_point(fun2, x)
  % EVALUATE_POINT  One evaluation for the local searches: a point that its
  % cost function marks invalid, or whose cost is NaN or of magnitude 1e18
  % or more, counts as +Inf so that it can never become the best point.
  %
  %   [f, valid] = evaluate_point(fun2, x)
  %
  %   fun2   handle returning [cost, valid]
  %   f      the cost, or Inf for an unusable point
  %   valid  true when the cost can be used
  [f, valid] = fun2(x);
  valid = logical(valid(1)) && isreal(f) && isfinite(f(1)) && abs(f(1)) < 1e18;
  if valid
    f = double(f(1));
  else
    f = Inf;
  end
end
