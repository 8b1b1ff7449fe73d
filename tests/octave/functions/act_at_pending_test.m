function act_at_pending_test(pending, acceptance_flag, at, action)
  % ACT_AT_PENDING_TEST  A hook for DECIDING_COST: run ACTION once, in the
  % evaluation of the AT-th candidate whose acceptance test is pending.
  if acceptance_flag == 0 && pending == at
    action();
  end
end
