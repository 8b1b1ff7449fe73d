function [cost, valid] = always_invalid_cost(x)
  % ALWAYS_INVALID_COST  Every point is outside the feasible region.
  cost = 1;
  valid = false;
end
