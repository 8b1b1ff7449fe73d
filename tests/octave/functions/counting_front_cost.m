function cost = counting_front_cost(x)
  % COUNTING_FRONT_COST  A one-output bowl that counts its calls in the
  % global FRONT_CALLS and records the shape it was given.
  global FRONT_CALLS FRONT_SHAPE
  FRONT_CALLS += 1;
  FRONT_SHAPE = size(x);
  cost = sum((x(:) - 0.25) .^ 2);
end
