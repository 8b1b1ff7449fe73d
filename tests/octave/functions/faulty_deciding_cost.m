function [cost, flag, accept] = faulty_deciding_cost(x, critical, acceptance_flag)
  % FAULTY_DECIDING_COST  The deciding form of FAULTY_COST (Metropolis
  % decision), raising an error at its call number FAULTY.fail_at.
  count_planned_failure();
  [cost, flag] = bowl_cost(x);
  accept = double(cost <= critical);
end
