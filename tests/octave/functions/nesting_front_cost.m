function cost = nesting_front_cost(x)
  % NESTING_FRONT_COST  A cost that runs a small vorlin_minimize of its own
  % at its first call (global NESTED_FRONT.done false) and records its
  % result in NESTED_FRONT.
  global NESTED_FRONT
  if ! NESTED_FRONT.done
    NESTED_FRONT.done = true;
    [NESTED_FRONT.x, NESTED_FRONT.fval, NESTED_FRONT.exitflag] = vorlin_minimize(@(y) sum((y - 0.5) .^ 2), ...
        [0 0], [-1 -1], [1 1], struct('Display', 'off', 'MaxFunctionEvaluations', 400));
  end
  cost = sum((x - 0.25) .^ 2);
end
