function [cost, flag] = stopping_cost(x)
  % STOPPING_COST  BOWL_COST that asks the running minimisation to stop at
  % its call number STOPPING.at.
  global STOPPING
  STOPPING.calls += 1;
  if STOPPING.calls == STOPPING.at
    vorlin("immediate exit");
  end
  [cost, flag] = bowl_cost(x);
end
