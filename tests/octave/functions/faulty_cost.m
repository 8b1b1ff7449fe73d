function [cost, flag] = faulty_cost(x)
  % FAULTY_COST  BOWL_COST that raises an error at its call number
  % FAULTY.fail_at.
  global FAULTY
  FAULTY.calls += 1;
  if FAULTY.calls == FAULTY.fail_at
    error("faulty_cost:planned", "faulty_cost: planned failure at call %d", FAULTY.calls);
  end
  [cost, flag] = bowl_cost(x);
end
