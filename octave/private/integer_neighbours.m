function Y = integer_neighbours(x, lb, ub, ints, pairs)
  % INTEGER_NEIGHBOURS  The points one +-1 move of the integer parameters
  % INTS away from x, inside the bounds: each parameter by +1 then -1, in
  % the order of INTS; with PAIRS true, then every two of them at once (+-1
  % each).
  %
  %   Y = integer_neighbours(x, lb, ub, ints, pairs)
  %
  %   Y   one column per neighbour (none: a matrix with no columns)
  Y = zeros(numel(x), 0);
  for i = ints
    for s = [1, -1]
      if x(i) + s >= lb(i) && x(i) + s <= ub(i)
        Y(:, end + 1) = x;
        Y(i, end) = x(i) + s;
      end
    end
  end
  if ~pairs
    return;
  end
  for a = 1:numel(ints) - 1
    for c = a + 1:numel(ints)
      for sa = [1, -1]
        for sc = [1, -1]
          y = x;
          y(ints([a, c])) = x(ints([a, c])) + [sa; sc];
          if all(y >= lb & y <= ub)
            Y(:, end + 1) = y;
          end
        end
      end
    end
  end
end
