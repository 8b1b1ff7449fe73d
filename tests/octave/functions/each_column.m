function [cost, valid] = each_column(fun, X)
  % EACH_COLUMN  FUN (one point in, [cost, valid] out) at every column of X:
  % the batch form that the local searches call.
  cost = zeros(1, columns(X));
  valid = true(1, columns(X));
  for j = 1:columns(X)
    [cost(j), valid(j)] = fun(X(:, j));
  end
end
