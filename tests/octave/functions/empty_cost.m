function [cost, flag] = empty_cost(x)
  % EMPTY_COST  A cost function whose cost output is empty: the host
  % refuses to read it as a scalar, after the call has returned.
  cost = [];
  flag = 1;
end
