function parts = trace_parts(text)
  % TRACE_PARTS  Split the text of an appended trace file into the parts of
  % its runs: every run after the first of a loaded module begins its part
  % with the line "\n\n\t\t number_qox_open = N\n". Each part is returned
  % without that line.
  [starts, ends] = regexp(text, "\n\n\t\t number_qox_open = \\d+\n", "start", "end");
  parts = {};
  first_end = numel(text);
  if ! isempty(starts)
    first_end = starts(1) - 1;
  end
  parts{1} = text(1:first_end);
  for k = 1:numel(starts)
    if k < numel(starts)
      stop = starts(k + 1) - 1;
    else
      stop = numel(text);
    end
    parts{k + 1} = text(ends(k) + 1:stop);
  end
end
