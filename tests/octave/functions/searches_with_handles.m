function searches = searches_with_handles()
  % SEARCHES_WITH_HANDLES  Multi-start searches that carry function handles
  % of each kind, in a struct: nested (a handle to a nested function held
  % directly), in_struct and in_cell (the same handle inside data the
  % search carries), and subfunction (a handle to a subfunction, which can
  % travel to other processes).
  weight = 2;
  nested = @weighted;
  searches.nested = @(index, seed) struct("fval", nested(index));
  data = struct("cost", nested);
  searches.in_struct = @(index, seed) struct("fval", data.cost(index));
  holder = {1, {@(x) nested(x)}};
  searches.in_cell = @(index, seed) struct("fval", holder{2}{1}(index));
  sub = @negated;
  searches.subfunction = @(index, seed) struct("fval", sub(index));

  function y = weighted(x)
    y = weight * x;
  end
end

function y = negated(x)
  y = -x;
end
