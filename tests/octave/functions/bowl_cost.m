function [cost, flag] = bowl_cost(x)
  % BOWL_COST  A smooth bowl with its lowest point 0 at x = 0.25 in every
  % component; every point is valid.
  cost = sum((x - 0.25) .^ 2);
  flag = 1;
end
