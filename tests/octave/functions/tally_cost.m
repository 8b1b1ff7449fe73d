function [cost, valid] = tally_cost(x, fun)
  % TALLY_COST  Calls FUN (which returns [cost, valid]) and records the call
  % in the global TALLY: calls, the points evaluated (one column each).
  global TALLY
  TALLY.calls += 1;
  TALLY.points(:, end + 1) = x(:);
  [cost, valid] = fun(x);
end
