function stop = record_state(x, values, state)
  % RECORD_STATE  An OutputFcn that records its calls in SEEN_STATES.
  global SEEN_STATES
  SEEN_STATES{end + 1} = struct("x", x, "values", values, "state", state);
  stop = false;
end
