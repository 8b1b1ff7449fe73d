function [cost, valid] = pair_validity_cost(x)
  % PAIR_VALIDITY_COST  A cost whose validity output is not a scalar.
  cost = sum(x .^ 2);
  valid = [true true];
end
