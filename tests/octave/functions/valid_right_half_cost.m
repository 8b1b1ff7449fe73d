function [cost, valid] = valid_right_half_cost(x)
  % VALID_RIGHT_HALF_COST  A bowl centred at -0.5; only x(1) >= 0 is valid.
  cost = sum((x + 0.5) .^ 2);
  valid = x(1) >= 0;
end
