function [cost, valid] = mostly_invalid_cost(x)
  % MOSTLY_INVALID_COST  A bowl valid only where x(1) > 0.3.
  cost = sum(x .^ 2);
  valid = x(1) > 0.3;
end
