function [cost, flag] = counting_cost(x)
  % COUNTING_COST  BOWL_COST that counts its calls in the global
  % COUNTING_COST_CALLS and records the number of inputs it was given.
  global COUNTING_COST_CALLS COUNTING_COST_NARGIN
  COUNTING_COST_CALLS += 1;
  COUNTING_COST_NARGIN(end + 1) = nargin;
  [cost, flag] = bowl_cost(x);
end
