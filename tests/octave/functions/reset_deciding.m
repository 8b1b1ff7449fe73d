function reset_deciding(policy, hook)
  % RESET_DECIDING  Start a fresh record for DECIDING_COST with POLICY and
  % an optional HOOK(pending_count, acceptance_flag) called after each
  % evaluation.
  global DECIDING
  if nargin < 2
    hook = [];
  end
  DECIDING = struct("policy", policy, "pending", 0, "critical", [], "pending_cost", [], ...
                    "pending_accept", [], "flags", [], "all_critical", [], "offset", 0);
  DECIDING.hook = hook;
end
