function [cost, flag] = unassigned_flag_cost(x)
  % UNASSIGNED_FLAG_COST  A cost function that never sets its flag output.
  cost = sum(x .^ 2);
end
