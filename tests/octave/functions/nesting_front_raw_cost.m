function [cost, flag] = nesting_front_raw_cost(x)
  % NESTING_FRONT_RAW_COST  NESTING_FRONT_COST in the form of the raw
  % command's cost function.
  cost = nesting_front_cost(x);
  flag = 1;
end
