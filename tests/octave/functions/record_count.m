function count = record_count(count, best)
  % RECORD_COUNT  Appends [count, best] to the global SEEN_COUNTS and
  % returns COUNT (for OutputFcn handles that watch a run).
  global SEEN_COUNTS
  SEEN_COUNTS(end + 1, :) = [count, best];
end
