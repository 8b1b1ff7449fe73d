function [cost, flag] = rippled_cost(x)
  % RIPPLED_COST  A bowl with ripples: many local minima, the lowest one 0
  % at x = 0. Short runs from different seeds end in different ones.
  cost = sum(x .^ 2 + 1 - cos(6 * pi * x));
  flag = 1;
end
