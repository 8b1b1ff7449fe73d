% BQ_START_POINT  The start point of problem p for seed s, shared by every
% solver (the Python mirror draws the same one): uniform in the box, the
% integer variables rounded.
%
%   x0 = bq_start_point(p, seed)
function x0 = bq_start_point(p, seed)
  [u, ~] = bq_uniform(mod(7919 * p.id + 104729 * seed, 2147483646) + 1, p.n + 3);
  x0 = p.lb + (p.ub - p.lb) .* u(4:end);
  x0(p.intvars) = min(max(round(x0(p.intvars)), p.lb(p.intvars)), p.ub(p.intvars));
end
