function [cost, flag] = deep_cost(x)
  % DEEP_COST  The cost function of a nested minimisation: its costs lie far
  % below those of the enclosing problem, so that an enclosing run that read
  % the nested run's state instead of its own would show it at once.
  cost = -1e6 + sum((x + 0.5) .^ 2);
  flag = 1;
end
