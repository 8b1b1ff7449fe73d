function cost = failing_at_cost(x)
  % FAILING_AT_COST  A bowl that raises the error my:cost at its call
  % FAIL_AT (global), counting its calls in the global FRONT_CALLS.
  global FRONT_CALLS FAIL_AT
  FRONT_CALLS += 1;
  if FRONT_CALLS == FAIL_AT
    error("my:cost", "broke at call %d", FAIL_AT);
  end
  cost = sum(x .^ 2);
end
