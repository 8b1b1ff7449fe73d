function cost = slow_cost(x)
  % SLOW_COST  A bowl that takes about 2 ms per call.
  pause(0.002);
  cost = sum(x .^ 2);
end
