function [cost, valid] = named_front_cost(x)
  % NAMED_FRONT_COST  A bowl with its lowest point at 0.25; points with
  % x(1) < 0 are invalid (the second output).
  cost = sum((x - 0.25) .^ 2);
  valid = x(1) >= 0;
end
