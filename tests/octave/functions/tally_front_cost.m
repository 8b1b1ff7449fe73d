function [cost, valid] = tally_front_cost(x)
  % TALLY_FRONT_COST  A two-output cost for vorlin_minimize that calls
  % TALLY.fun (which returns [cost, valid]) and records the call in the
  % global TALLY, as TALLY_COST does.
  global TALLY
  [cost, valid] = tally_cost(x, TALLY.fun);
end
