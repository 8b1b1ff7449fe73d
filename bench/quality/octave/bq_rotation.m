% BQ_ROTATION  A fixed n x n orthogonal matrix, reproduced bit for bit by the
% Python mirror: the product of the Givens rotations in the planes (i, j),
% i < j in row order, each by an angle drawn from bq_uniform. Each rotation
% updates two rows with elementwise products only, so no library summation
% order enters.
%
%   R = bq_rotation(n, state)
function R = bq_rotation(n, state)
  R = eye(n);
  [u, ~] = bq_uniform(state, n * (n - 1) / 2);
  k = 0;
  for i = 1:n - 1
    for j = i + 1:n
      k = k + 1;
      c = cos(2 * pi * u(k));
      s = sin(2 * pi * u(k));
      ri = R(i, :);
      rj = R(j, :);
      R(i, :) = c * ri - s * rj;
      R(j, :) = s * ri + c * rj;
    end
  end
end
