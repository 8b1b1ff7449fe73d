function set_up_nesting_run()
  % SET_UP_NESTING_RUN  The settings of the nested-run cases: the deciding
  % bridge, the caller's start point, no acceptance limit, 60 generated
  % states, and a deciding cost function that rejects every candidate.
  vorlin("reset");
  vorlin("set", "test_in_cost_func", 1);
  vorlin("set", "user_initial_parameters", 1);
  vorlin("set", "limit_acceptances", 0);
  vorlin("set", "limit_generated", 60);
  reset_deciding("never");
end
