function f = judged_costs (fun, outputs, points, problem)
  % JUDGED_COSTS  FUN at each column of POINTS (handed over in the shape of
  % x0), judged as a run judges its points: the cost of a valid point, NaN
  % for an invalid one (valid false, or a NaN, infinite or 1e18-or-larger
  % cost).
  try
    f = vorlin ('controlled evaluate', fun, points, [outputs, problem.as_row]);
  catch err
    rethrow_fun_error (err);
  end
end
