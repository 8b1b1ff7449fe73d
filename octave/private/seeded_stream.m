function [values, stream] = seeded_stream(stream, kind, count)
  % SEEDED_STREAM  A random source of its own, seeded from a number, that
  % gives the same draws on every host: two multiplicative congruential
  % generators (moduli 2147483563 and 2147483399) combined, every product
  % taken exactly in double arithmetic, so that neither the host's global
  % random state nor anything the cost function does with it matters.
  %
  %   stream = seeded_stream(seed)                    a new source
  %   [u, stream] = seeded_stream(stream, 'uniform', k)   1-by-k in (0, 1)
  %   [z, stream] = seeded_stream(stream, 'normal', k)    1-by-k standard normal
  %
  %   seed    any finite number; the same seed gives the same draws
  %   stream  struct with the two states (and the powers of the batches
  %           made so far); pass the one returned to the next call
  %
  % Example:
  %   s = seeded_stream(7);
  %   [z, s] = seeded_stream(s, 'normal', 5);
  %
  % A batch of k draws is made at once: the i-th state of a generator is
  % its state times a^i modulo m, with the powers of a made by doubling.
  % Normal draws come in pairs from two uniforms (Box-Muller).
  if nargin == 1
    seed = stream;
    if ~isnumeric(seed) || ~isscalar(seed) || ~isfinite(seed)
      error('vorlin:badSeed', 'seeded_stream: the seed must be a finite number.');
    end
    s = mod(floor(abs(double(seed))), 2^52) + (seed < 0) * 104729;
    values = struct('state', [mod(s, 2147483562) + 1; mod(floor(s / 2147483562) * 69069 + s, 2147483398) + 1], ...
                    'powers', {{zeros(1, 0), zeros(1, 0)}});
    return;
  end
  if ~isstruct(stream) || ~isfield(stream, 'state') || ~isfield(stream, 'powers') || ~ischar(kind) || ~isnumeric(count) ...
      || ~isscalar(count) || count < 0 || count ~= floor(count)
    error('vorlin:badStream', 'seeded_stream: give a stream, ''uniform'' or ''normal'', and a whole count.');
  end
  switch kind
    case 'uniform'
      [values, stream] = uniforms(stream, count);
    case 'normal'
      pairs = ceil(count / 2);
      [u, stream] = uniforms(stream, 2 * pairs);
      radius = sqrt(-2 * log(u(1:pairs)));
      angle = 2 * pi * u(pairs + 1:end);
      values = [radius .* cos(angle), radius .* sin(angle)];
      values = values(1:count);
    otherwise
      error('vorlin:badStream', 'seeded_stream: the kind is ''uniform'' or ''normal'', not ''%s''.', kind);
  end
end

function [u, stream] = uniforms(stream, count)
  % count uniform draws in (0, 1); both generators advance by count
  moduli = [2147483563; 2147483399];
  multipliers = [40014; 40692];
  states = zeros(2, count);
  for g = 1:2
    if numel(stream.powers{g}) < count
      % kept for the next batches, which are mostly of the same size
      stream.powers{g} = power_table(multipliers(g), moduli(g), count);
    end
    states(g, :) = times_mod(stream.powers{g}(1:count), stream.state(g), moduli(g));
    if count > 0
      stream.state(g) = states(g, end);
    end
  end
  z = mod(states(1, :) - states(2, :), 2147483562);
  z(z == 0) = 2147483562;
  u = z / 2147483563;
end

function p = power_table(a, m, count)
  % a^1 .. a^count modulo m
  p = zeros(1, max(count, 1));
  p(1) = a;
  filled = 1;
  while filled < count
    more = min(filled, count - filled);
    p(filled + 1:filled + more) = times_mod(p(1:more), p(filled), m);
    filled = filled + more;
  end
  p = p(1:count);
end

function r = times_mod(x, y, m)
  % x .* y modulo m for whole x, y below 2^31, exact: y is split into its
  % high and low 16 bits so that no product reaches 2^53
  high = floor(y / 65536);
  low = y - high * 65536;
  r = mod(mod(x .* high, m) * 65536 + x .* low, m);
end
