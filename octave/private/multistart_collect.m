function runs = multistart_collect(parts, starts)
  % MULTISTART_COLLECT  The reports of every start, in start order, from
  % what the parallel package returned.
  %
  %   runs = multistart_collect(parts, starts)
  %
  % parts holds the reports of __vorlin_run_start__ in cells, possibly
  % nested, or as struct arrays (the package groups results differently
  % depending on how it split the work). runs is a starts-by-1 struct
  % array ordered by start index. A start missing or returned twice raises
  % vorlin:multistart:lostStart.
  pieces = {};
  strays = {};
  pending = {parts};
  while ! isempty(pending)
    item = pending{end};
    pending(end) = [];
    if iscell(item)
      pending = [pending, fliplr(item(:)')];
    elseif isstruct(item) && isfield(item, "start")
      pieces{end + 1} = item(:);
    else
      strays{end + 1} = sprintf("%s %s", class(item), mat2str(size(item)));
    end
  end
  if isempty(pieces)
    runs = struct([]);
  else
    runs = vertcat(pieces{:});
  end
  found = [];
  if ! isempty(runs)
    found = sort([runs.start]);
  end
  if ! isequal(found, 1:starts)
    error("vorlin:multistart:lostStart", ...
          "multistart: the workers returned %d reports for %d starts%s; the parallel package lost or repeated a start.", ...
          numel(found), starts, stray_text(strays));
  end
  [~, order] = sort([runs.start]);
  runs = runs(order);
end

function text = stray_text(strays)
  text = "";
  if ! isempty(strays)
    text = sprintf(", and %d other values (%s)", numel(strays), strjoin(unique(strays), ", "));
  end
end
