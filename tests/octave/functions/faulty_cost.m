function [cost, flag] = faulty_cost(x)
  % FAULTY_COST  BOWL_COST that raises an error at its call number
  % FAULTY.fail_at.
  count_planned_failure();
  [cost, flag] = bowl_cost(x);
end
