function f = recorded_cost(x, cost)
  % RECORDED_COST  cost(x), with x appended as a column to the global SEEN:
  % the points a command evaluated, in the order it evaluated them.
  global SEEN
  SEEN = [SEEN, x];
  f = cost(x);
end
