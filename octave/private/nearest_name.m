function hint = nearest_name (name, names)
  % NEAREST_NAME  ' Did you mean ''X''?' for the name in the cell NAMES
  % closest to NAME (case-insensitive edit distance), or '' when none is
  % close enough to be a likely misspelling.
  hint = '';
  best = Inf;
  a = lower (name);
  for k = 1:numel (names)
    d = edit_distance (a, lower (names{k}));
    if (d < best)
      best = d;
      candidate = names{k};
    end
  end
  if (best <= max (3, floor (numel (a) / 3)))
    hint = sprintf (' Did you mean ''%s''?', candidate);
  end
end

function d = edit_distance (a, b)
  prev = 0:numel (b);
  for i = 1:numel (a)
    curr = [i, zeros(1, numel (b))];
    for j = 1:numel (b)
      curr(j + 1) = min ([prev(j + 1) + 1, curr(j) + 1, prev(j) + (a(i) != b(j))]);
    end
    prev = curr;
  end
  d = prev(end);
end
