% BQ_UNIFORM  Deterministic uniform numbers in (0, 1), the same in Octave and
% in the Python mirror: the minimal-standard multiplicative congruential
% generator s <- 16807 s mod (2^31 - 1). Every product stays below 2^53, so
% doubles hold it exactly in both languages.
%
%   [u, state] = bq_uniform(state, count)
%
% state  a whole number in [1, 2^31 - 2]; count  how many numbers.
% u      count x 1 column; state  the state after the last draw.
function [u, state] = bq_uniform(state, count)
  if nargin != 2 || !isscalar(state) || state != fix(state) || state < 1 || state >= 2147483647
    error('vorlin:bench', 'bq_uniform: state must be a whole number in [1, 2^31 - 2]');
  end
  u = zeros(count, 1);
  for k = 1:count
    state = mod(16807 * state, 2147483647);
    u(k) = state / 2147483647;
  end
end
