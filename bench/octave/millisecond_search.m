function result = millisecond_search(index, seed)
  % MILLISECOND_SEARCH  One search of millisecond_cost with the raw module
  % from a given seed, as the multi-start benchmark runs it. Every module
  % option it relies on is set here, since worker processes keep what
  % earlier calls left.
  trace = [tempname() ".log"];
  vorlin("reset");
  vorlin("set", "rand_seed", seed);
  vorlin("set", "qox_out_file", trace);
  vorlin("set", "limit_generated", 300);
  [cost, x, ~, ~, status] = vorlin("minimize", "millisecond_cost", [0.7; -0.6; 0.5], [-2; -2; -2], [2; 2; 2], [-1; -1; -1]);
  delete(trace);
  result = struct("x", x, "fval", cost, "status", status(1));
end
