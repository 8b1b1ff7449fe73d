% BQ_PENALTY  The value that solvers without a notion of invalid points see
% at an invalid point (a constant: the feasible region gives no gradient).
function v = bq_penalty()
  v = 1e10;
end
