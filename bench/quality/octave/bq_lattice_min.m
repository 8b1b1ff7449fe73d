% BQ_LATTICE_MIN  Exact least value of (z - c)' S (z - c) over integer
% vectors z, for a symmetric positive definite S, by depth-first enumeration
% of the lattice points inside an ellipsoid that shrinks to the best value
% found so far (each coordinate tried outward from its conditional centre).
% Used to check the optimum of the integer problems.
%
%   [zbest, qbest] = bq_lattice_min(S, c, q0)
%
% q0  an upper bound on the least value (e.g. the value at a rounded point);
%     points above it are never visited.
function [zbest, qbest] = bq_lattice_min(S, c, q0)
  n = numel(c);
  R = chol(S);           % S = R' R, R upper triangular
  zbest = round(c);
  qbest = q0 * (1 + 1e-12);
  z = zeros(n, 1);
  search(n, 0);

  function search(i, partial)
    % Conditional centre of coordinate i given z(i+1:n).
    offset = R(i, i+1:n) * (z(i+1:n) - c(i+1:n));
    centre = c(i) - offset / R(i, i);
    room = qbest - partial;
    if room < 0
      return;
    end
    half = sqrt(room) / R(i, i);
    lo = ceil(centre - half);
    hi = floor(centre + half);
    if lo > hi
      return;
    end
    % Try the candidates from the centre outward so good points come first.
    first = round(centre);
    candidates = first;
    for step = 1:(hi - lo + 1)
      candidates(end+1) = first + step;
      candidates(end+1) = first - step;
    end
    candidates = candidates(candidates >= lo & candidates <= hi);
    for v = candidates
      term = (R(i, i) * (v - c(i)) + offset) ^ 2;
      if partial + term > qbest
        continue;
      end
      z(i) = v;
      if i == 1
        qbest = partial + term;
        zbest = z;
      else
        search(i - 1, partial + term);
      end
    end
  end
end
