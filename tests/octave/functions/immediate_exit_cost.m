function cost = immediate_exit_cost(x)
  % IMMEDIATE_EXIT_COST  A bowl that asks the run to stop at its 100th call.
  persistent calls
  if isempty(calls)
    calls = 0;
  end
  calls += 1;
  if calls == 100
    vorlin('immediate exit');
  end
  cost = sum(x .^ 2);
end
