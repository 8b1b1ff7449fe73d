function cost = recorded_cost(x, g)
  % RECORDED_COST  The cost G(x); each point it is called at is added as a
  % column to the global RECORDED.
  global RECORDED
  RECORDED(:, end + 1) = x(:);
  cost = g(x);
end
