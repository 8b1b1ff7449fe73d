function [cost, flag] = shifted_bowl_cost(x, centre, weight)
  % SHIFTED_BOWL_COST  A bowl whose centre and weight are the two extra
  % operands of "minimize"; fails loudly if they do not arrive.
  if nargin != 3
    error("shifted_bowl_cost: called with %d inputs, expected 3", nargin);
  end
  cost = weight * sum((x - centre) .^ 2);
  flag = 1;
end
