function [cost, flag, accept] = verdict_cost(x, critical, acceptance_flag, verdict)
  % VERDICT_COST  BOWL_COST for the mode in which the cost function decides
  % acceptance: every pending test gets the decision VERDICT, whatever the
  % critical value; every other evaluation returns 1.
  [cost, flag] = bowl_cost(x);
  if acceptance_flag == 0
    accept = verdict;
  else
    accept = 1;
  end
end
