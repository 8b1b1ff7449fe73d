function [cost, valid] = evaluate_point (fun, outputs, x, problem)
  % EVALUATE_POINT  One evaluation of FUN at the column X, handed over in
  % the shape of x0, judged as a run judges it: a NaN cost, an infinite one
  % or one of magnitude 1e18 or more makes the point invalid.
  if (problem.as_row)
    x = x';
  end
  if (outputs == 2)
    [cost, valid] = fun (x);
    valid = logical (valid) && ! isnan (valid);
  else
    cost = fun (x);
    valid = true;
  end
  if (! (isnumeric (cost) || islogical (cost)) || ! isreal (cost) || ! isscalar (cost))
    error ('vorlin:funOutput', 'vorlin_minimize: fun must return a real numeric scalar cost; it returned a %s value.', ...
           strjoin (arrayfun (@num2str, size (cost), 'UniformOutput', false), 'x'));
  end
  cost = double (cost);
  valid = valid && abs (cost) < 1e18;
end
