function [cost, flag, accept] = faulty_deciding_cost(x, critical, acceptance_flag)
  % FAULTY_DECIDING_COST  The deciding form of FAULTY_COST (Metropolis
  % decision), raising an error at its call number FAULTY.fail_at.
  global FAULTY
  FAULTY.calls += 1;
  if FAULTY.calls == FAULTY.fail_at
    error("faulty_cost:planned", "faulty_cost: planned failure at call %d", FAULTY.calls);
  end
  [cost, flag] = bowl_cost(x);
  accept = double(cost <= critical);
end
