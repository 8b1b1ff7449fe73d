function [cost, flag] = trivial_cost(x)
  % TRIVIAL_COST  The cheapest sensible cost function: the host's own call
  % overhead dominates its evaluation.
  cost = x(1) * x(1) + x(2) * x(2);
  flag = 1;
end
