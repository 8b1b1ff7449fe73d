function [cost, flag] = calling_back_cost(x)
  % CALLING_BACK_COST  BOWL_COST that, at its call number CALLING_BACK.at,
  % runs CALLING_BACK.action() (for example a vorlin command), so that a test
  % can act on the module from inside a running minimisation.
  global CALLING_BACK
  CALLING_BACK.calls += 1;
  if CALLING_BACK.calls == CALLING_BACK.at
    CALLING_BACK.action();
  end
  [cost, flag] = bowl_cost(x);
end
