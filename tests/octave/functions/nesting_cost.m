function [cost, flag, accept] = nesting_cost(x, critical, acceptance_flag)
  % NESTING_COST  DECIDING_COST that starts a whole nested minimisation of
  % NESTING.inner_cost at its NESTING.at-th pending test and keeps the
  % nested run's five outputs in NESTING.inner. With NESTING.catch_errors
  % set, an error of the nested run is caught here and kept in
  % NESTING.inner_error, and the enclosing run goes on.
  global NESTING DECIDING
  [cost, flag, accept] = deciding_cost(x, critical, acceptance_flag);
  if acceptance_flag == 0 && DECIDING.pending == NESTING.at
    % The nested run's cost function returns two outputs: it runs with the
    % module's own acceptance test, while this run keeps its bridge.
    vorlin("set", "test_in_cost_func", 0);
    try
      [c, p, t, k, s] = vorlin("minimize", NESTING.inner_cost, NESTING.x0, NESTING.lower, NESTING.upper, NESTING.types);
      NESTING.inner = struct("cost", c, "parameters", p, "tangents", t, "curvature", k, "status", s);
    catch err
      vorlin("set", "test_in_cost_func", 1);
      if ! NESTING.catch_errors
        rethrow(err);
      end
      NESTING.inner_error = err.message;
    end
    vorlin("set", "test_in_cost_func", 1);
  end
end
