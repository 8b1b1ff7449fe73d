function [cost, flag] = cell_flag_cost(x)
  % CELL_FLAG_COST  A cost function whose validity flag is a cell: the host
  % refuses to read it as a number, after the call has returned.
  cost = sum(x .^ 2);
  flag = {1};
end
