function [cost, flag, accept] = deciding_cost(x, critical, acceptance_flag)
  % DECIDING_COST  Cost function of the mode in which the cost function
  % decides acceptance itself. The global DECIDING policy chooses the
  % decision ("always", "never" or "metropolis": cost not above the critical
  % value); every call is recorded in DECIDING so that a test can check what
  % the module handed in: the number of inputs, the acceptance flag as sent
  % (0: a test is pending, 1: no test) and the critical value.
  global DECIDING
  if nargin != 3
    error("deciding_cost: called with %d inputs, expected 3", nargin);
  end
  cost = sum((x - 0.25) .^ 2) + DECIDING.offset;
  flag = 1;
  switch DECIDING.policy
    case "always"
      accept = 1;
    case "never"
      accept = 0;
    otherwise
      accept = double(cost <= critical);
  end
  if acceptance_flag == 0
    DECIDING.pending += 1;
    DECIDING.critical(end + 1) = critical;
    DECIDING.pending_cost(end + 1) = cost;
    DECIDING.pending_accept(end + 1) = accept;
  end
  DECIDING.flags(end + 1) = acceptance_flag;
  DECIDING.all_critical(end + 1) = critical;
  if ! isempty(DECIDING.hook)
    DECIDING.hook(DECIDING.pending, acceptance_flag);
  end
end
