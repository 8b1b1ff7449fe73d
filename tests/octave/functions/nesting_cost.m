function [cost, flag, accept] = nesting_cost(x, critical, acceptance_flag)
  % NESTING_COST  DECIDING_COST that starts a whole nested minimisation of
  % DEEP_COST at its NESTING.at-th pending test and keeps the nested run's
  % five outputs in NESTING.inner.
  global NESTING
  [cost, flag, accept] = deciding_cost(x, critical, acceptance_flag);
  global DECIDING
  if acceptance_flag == 0 && DECIDING.pending == NESTING.at
    % The nested run's cost function returns two outputs: it runs with the
    % module's own acceptance test, while this run keeps its bridge.
    vorlin("set", "test_in_cost_func", 0);
    [c, p, t, k, s] = vorlin("minimize", "deep_cost", NESTING.x0, NESTING.lower, NESTING.upper, NESTING.types);
    vorlin("set", "test_in_cost_func", 1);
    NESTING.inner = struct("cost", c, "parameters", p, "tangents", t, "curvature", k, "status", s);
  end
end
