function cost = failing_late_cost(x)
  % FAILING_LATE_COST  A bowl that raises an error at its 300th call.
  global FRONT_CALLS
  FRONT_CALLS += 1;
  if FRONT_CALLS == 300
    error("my:cost", "broke at call 300");
  end
  cost = sum(x .^ 2);
end
