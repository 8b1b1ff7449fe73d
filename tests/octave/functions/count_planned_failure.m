function count_planned_failure()
  % COUNT_PLANNED_FAILURE  Counts one call of a faulty cost function in
  % FAULTY.calls and raises the planned error at call number FAULTY.fail_at.
  global FAULTY
  FAULTY.calls += 1;
  if FAULTY.calls == FAULTY.fail_at
    error("faulty_cost:planned", "faulty_cost: planned failure at call %d", FAULTY.calls);
  end
end
