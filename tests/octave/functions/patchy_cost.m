function cost = patchy_cost(x)
  % PATCHY_COST  A bowl centred at 0 that returns NaN where x(1) < 0, Inf
  % where x(2) < -0.5 and -1e18 where -0.5 <= x(2) < 0.
  cost = sum(x .^ 2);
  if x(1) < 0
    cost = NaN;
  elseif x(2) < -0.5
    cost = Inf;
  elseif x(2) < 0
    cost = -1e18;
  end
end
