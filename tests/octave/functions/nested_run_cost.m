function [cost, flag] = nested_run_cost(x)
  % NESTED_RUN_COST  BOWL_COST that starts one whole nested minimisation of
  % NESTED_RUN.inner_cost at its call number NESTED_RUN.at and keeps the
  % nested run's five outputs in NESTED_RUN.inner.
  global NESTED_RUN
  NESTED_RUN.calls += 1;
  if NESTED_RUN.calls == NESTED_RUN.at
    [c, p, t, k, s] = vorlin("minimize", NESTED_RUN.inner_cost, NESTED_RUN.x0, NESTED_RUN.lower, ...
                             NESTED_RUN.upper, NESTED_RUN.types);
    NESTED_RUN.inner = struct("cost", c, "parameters", p, "tangents", t, "curvature", k, "status", s);
  end
  [cost, flag] = bowl_cost(x);
end
