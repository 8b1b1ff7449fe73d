% BQ_PROBLEMS  The benchmark suite: standard test functions with shifted
% boxes, their rotated (non-separable) versions, constrained problems whose
% constraints show up as invalid points, and mixed-integer problems.
%
%   P = bq_problems()          every problem, a struct array
%   P = bq_problems(names)     the named problems (cell of names), in that order
%
% Fields of each problem:
%   name      short name, e.g. 'rastrigin10_rot'
%   kind      'few-basin', 'smooth', 'valley', 'multimodal', 'rotated',
%             'constrained' or 'mixed-integer'
%   n, lb, ub n and the box (columns)
%   intvars   indices of the integer variables (row, maybe empty)
%   f         handle: f(x) for a column x inside the box
%   feasible  handle: feasible(x) true where the point is valid, or [] when
%             every point of the box is
%   xmin      a global minimiser; fmin  the least value (f(xmin))
%   id        index in the full suite (seeds the start points)
%
% The Python mirror (bench/quality/python/bq_suite.py) defines the same
% functions; bq_check_suite checks fmin and bq_crosscheck the mirror.
%
% Why rounding a continuous solution fails on three of the mixed-integer
% problems (bq_check_suite confirms each numerically):
%   int_lsq6     min |A x - b|^2 over integer x, A with strongly correlated
%                columns: the rounded least-squares solution lies several
%                units of cost above the best lattice point, which sits
%                along the long axis of the cost ellipsoid.
%   mixed_quad8  an ill-conditioned coupled quadratic in 4 integer and 4
%                real variables: rounding the integer part of the continuous
%                minimiser (and re-solving for the real part) does not give
%                the best integer part.
%   pressure_vessel  shell and head thicknesses are whole multiples of
%                0.0625: rounding the continuous design (0.778, 0.385) gives
%                12 and 6 multiples, for which no real radius and length
%                satisfy the constraints; the optimum uses 13 and 7.
%
% Example:
%   P = bq_problems({'branin2'}); P.f(P.xmin) - P.fmin
function P = bq_problems(names)
  P = all_problems();
  for k = 1:numel(P)
    P(k).id = k;
  end
  if nargin >= 1
    if ischar(names), names = {names}; end
    if !iscellstr(names)
      error('vorlin:bench', 'bq_problems: names must be a cell array of problem names');
    end
    [found, where] = ismember(names, {P.name});
    if !all(found)
      error('vorlin:bench', 'bq_problems: unknown problem "%s"', names{find(!found, 1)});
    end
    P = P(where);
  end
end

function P = all_problems()
  P = struct('name', {}, 'kind', {}, 'n', {}, 'lb', {}, 'ub', {}, 'intvars', {}, ...
             'f', {}, 'feasible', {}, 'xmin', {}, 'fmin', {});

  % ---- few-basin and smooth low-dimensional functions ----
  h3 = hartmann3_data();
  h6 = hartmann6_data();
  P(end+1) = problem('branin2', 'few-basin', [-5.3; -0.6], [10.4; 15.2], @branin, ...
                     [pi; 2.275], 0.39788735772973816);
  P(end+1) = problem('goldstein_price2', 'few-basin', [-2.2; -2.6], [1.9; 1.8], @goldstein_price, ...
                     [0; -1], 3);
  P(end+1) = problem('six_hump_camel2', 'few-basin', [-3.1; -2.2], [2.9; 1.9], @six_hump_camel, ...
                     [0.089842011447711506; -0.71265640261508145], -1.031628453489877);
  P(end+1) = problem('hartmann3', 'few-basin', -0.1 * ones(3, 1), 1.05 * ones(3, 1), @(x) hartmann(x, h3), ...
                     [0.11458889242898707; 0.55564889615986801; 0.8525469845279785], -3.8627797873326628);
  P(end+1) = problem('hartmann6', 'few-basin', -0.1 * ones(6, 1), 1.05 * ones(6, 1), @(x) hartmann(x, h6), ...
                     [0.20168951125760515; 0.15001069146465087; 0.47687397421469352; 0.27533243000910157; ...
                      0.31165161661629531; 0.65730053515191], ...
                     -3.3223680114155152);
  P(end+1) = problem('shekel5', 'few-basin', -0.7 * ones(4, 1), 10.9 * ones(4, 1), shekel_handle(5), ...
                     [4.0000371542775719; 4.0001332769959088; 4.000037151345385; 4.000133277615447], -10.153199679058231);
  P(end+1) = problem('shekel7', 'few-basin', -0.7 * ones(4, 1), 10.9 * ones(4, 1), shekel_handle(7), ...
                     [4.0005729143173703; 4.0006893639178482; 3.9994897105229663; 3.999606158515054], ...
                     -10.402940566818664);
  P(end+1) = problem('shekel10', 'few-basin', -0.7 * ones(4, 1), 10.9 * ones(4, 1), shekel_handle(10), ...
                     [4.0007465324053566; 4.0005929326255014; 3.9996633975598352; 3.999509800005435], -10.536409816692046);

  % ---- valleys ----
  P(end+1) = problem('rosenbrock4', 'valley', -2.3 * ones(4, 1), 2.9 * ones(4, 1), @rosenbrock, ...
                     ones(4, 1), 0);
  P(end+1) = problem('rosenbrock10', 'valley', -2.3 * ones(10, 1), 2.9 * ones(10, 1), @rosenbrock, ...
                     ones(10, 1), 0);

  % ---- separable multimodal functions, shifted, and their rotated versions ----
  % f(x) = g(z) with z = x - o (shifted) or z = R (x - o) (rotated): the
  % optimum is o, drawn inside the box away from the centre.
  P(end+1) = shifted('rastrigin10', 'multimodal', 10, -4.7, 5.6, @rastrigin, 0, 101, false);
  P(end+1) = shifted('rastrigin10_rot', 'rotated', 10, -4.7, 5.6, @rastrigin, 0, 102, true);
  P(end+1) = shifted('ackley10', 'multimodal', 10, -29.1, 35.3, @ackley, 0, 103, false);
  P(end+1) = shifted('ackley10_rot', 'rotated', 10, -29.1, 35.3, @ackley, 0, 104, true);
  P(end+1) = shifted('levy10', 'multimodal', 10, -9.3, 10.8, @levy, 0, 105, false);
  P(end+1) = shifted('levy10_rot', 'rotated', 10, -9.3, 10.8, @levy, 0, 106, true);
  P(end+1) = shifted('griewank10_rot', 'rotated', 10, -93, 107, @griewank, 0, 107, true);
  P(end+1) = shifted('ellipsoid20_rot', 'smooth', 20, -4.6, 5.9, @ellipsoid, 0, 108, true);
  % The optimum of Schwefel's function lies near the upper bound of its
  % classical box; a rotation would move it outside, so it stays separable.
  P(end+1) = problem('schwefel4', 'multimodal', -470 * ones(4, 1), 500 * ones(4, 1), @schwefel, ...
                     420.968746359982 * ones(4, 1), 0);

  % ---- constraints as invalid points ----
  % A ball of radius 0.3 in a 10 x 10 x 10 box: about one point in 9,000
  % is valid. The cost is the squared distance to a point outside the
  % ball, so the optimum lies on the ball's surface.
  c = [1.3; 2.1; -0.4];
  a = [2.2; 1.6; 0.3];
  r = 0.3;
  d = norm(a - c);
  P(end+1) = problem('small_feasible3', 'constrained', [-3.7; -3.7; -3.7], [6.3; 6.3; 6.3], ...
                     @(x) sum((x - a) .^ 2), c + r * (a - c) / d, (d - r) ^ 2);
  P(end).feasible = @(x) sum((x - c) .^ 2) <= r ^ 2;

  % ---- mixed-integer ----
  % Rastrigin in 5 integer and 5 real variables (separable: rounding works).
  P(end+1) = mixed_rastrigin();
  % Integer least squares in 6 variables.
  P(end+1) = int_lsq6();
  % Coupled quadratic, 4 integer and 4 real variables.
  P(end+1) = mixed_quad8();
  % Pressure-vessel design: x = [k_shell; k_head; R; L], thicknesses
  % 0.0625 k; the constraints make points invalid.
  P(end+1) = problem('pressure_vessel', 'mixed-integer', [2; 1; 10; 10], [63; 50; 200; 200], ...
                     @pressure_vessel_cost, [13; 7; 42.098445595854919; 176.63659584243962], ...
                     6059.7143350484394);
  P(end).intvars = [1 2];
  P(end).feasible = @pressure_vessel_feasible;
end

function p = problem(name, kind, lb, ub, f, xmin, fmin)
  p = struct('name', name, 'kind', kind, 'n', numel(lb), 'lb', lb, 'ub', ub, 'intvars', zeros(1, 0), ...
             'f', f, 'feasible', [], 'xmin', xmin, 'fmin', fmin);
end

function p = shifted(name, kind, n, lo, hi, g, gmin, state, rotate)
  lb = lo * ones(n, 1);
  ub = hi * ones(n, 1);
  [u, ~] = bq_uniform(state, n);
  o = lb + (ub - lb) .* (0.15 + 0.7 * u);
  if rotate
    R = bq_rotation(n, state + 1000);
    f = @(x) g(R * (x - o));
  else
    f = @(x) g(x - o);
  end
  p = problem(name, kind, lb, ub, f, o, gmin);
end

function p = mixed_rastrigin()
  lb = [-5 * ones(5, 1); -4.7 * ones(5, 1)];
  ub = [6 * ones(5, 1); 5.6 * ones(5, 1)];
  [u, ~] = bq_uniform(111, 10);
  o = lb + (ub - lb) .* (0.15 + 0.7 * u);
  o(1:5) = round(o(1:5));     % no value lies on a half, so the Python mirror agrees
  p = problem('rastrigin10_mixed', 'mixed-integer', lb, ub, @(x) rastrigin(x - o), o, 0);
  p.intvars = 1:5;
end

function [A, b] = int_lsq6_data()
  % Columns 2..6 each add a small random part to the previous column, so
  % neighbouring columns are nearly parallel.
  [u, ~] = bq_uniform(121, 48);
  G = reshape(u - 0.5, 8, 6);
  A = zeros(8, 6);
  A(:, 1) = G(:, 1);
  for j = 2:6
    A(:, j) = A(:, j - 1) + 0.35 * G(:, j);
  end
  xt = [3.4; -6.7; 1.45; 8.2; -2.6; 5.5];
  [v, ~] = bq_uniform(122, 8);
  b = A * xt + 0.05 * (v - 0.5);
end

function p = int_lsq6()
  [A, b] = int_lsq6_data();
  p = problem('int_lsq6', 'mixed-integer', -17 * ones(6, 1), 23 * ones(6, 1), ...
              @(x) sum((A * x - b) .^ 2), [3; -7; 2; 8; -3; 6], 0.054095123032742);
  p.intvars = 1:6;
end

function [Q, c] = mixed_quad8_data()
  [u, ~] = bq_uniform(131, 64);
  B = reshape(u - 0.5, 8, 8);
  for j = 2:8
    B(:, j) = B(:, j - 1) + 0.5 * B(:, j);
  end
  Q = B' * B + 0.01 * eye(8);
  c = [1.45; -2.55; 3.5; 0.45; 1.7; -2.3; 0.9; 2.6];
end

function p = mixed_quad8()
  [Q, c] = mixed_quad8_data();
  p = problem('mixed_quad8', 'mixed-integer', [-9; -8; -7; -9; -6.3; -7.1; -5.2; -6.6], ...
              [11; 12; 10; 13; 7.9; 6.8; 8.4; 7.7], @(x) (x - c)' * Q * (x - c), ...
              [1; -2; 3; 0; 2.05164875117585; -2.07209246355223; 1.75890989584751; 1.83982180668173], ...
              0.0427970142892301);
  p.intvars = 1:4;
end

function y = branin(x)
  y = (x(2) - 5.1 / (4 * pi ^ 2) * x(1) ^ 2 + 5 / pi * x(1) - 6) ^ 2 ...
      + 10 * (1 - 1 / (8 * pi)) * cos(x(1)) + 10;
end

function y = goldstein_price(x)
  a = 1 + (x(1) + x(2) + 1) ^ 2 * (19 - 14 * x(1) + 3 * x(1) ^ 2 - 14 * x(2) + 6 * x(1) * x(2) + 3 * x(2) ^ 2);
  b = 30 + (2 * x(1) - 3 * x(2)) ^ 2 * (18 - 32 * x(1) + 12 * x(1) ^ 2 + 48 * x(2) - 36 * x(1) * x(2) + 27 * x(2) ^ 2);
  y = a * b;
end

function y = six_hump_camel(x)
  y = (4 - 2.1 * x(1) ^ 2 + x(1) ^ 4 / 3) * x(1) ^ 2 + x(1) * x(2) + (-4 + 4 * x(2) ^ 2) * x(2) ^ 2;
end

function d = hartmann3_data()
  d.alpha = [1; 1.2; 3; 3.2];
  d.A = [3 10 30; 0.1 10 35; 3 10 30; 0.1 10 35];
  d.P = 1e-4 * [3689 1170 2673; 4699 4387 7470; 1091 8732 5547; 381 5743 8828];
end

function d = hartmann6_data()
  d.alpha = [1; 1.2; 3; 3.2];
  d.A = [10 3 17 3.5 1.7 8; 0.05 10 17 0.1 8 14; 3 3.5 1.7 10 17 8; 17 8 0.05 10 0.1 14];
  d.P = 1e-4 * [1312 1696 5569 124 8283 5886; 2329 4135 8307 3736 1004 9991;
                2348 1451 3522 2883 3047 6650; 4047 8828 8732 5743 1091 381];
end

function y = hartmann(x, d)
  y = -sum(d.alpha .* exp(-sum(d.A .* (x' - d.P) .^ 2, 2)));
end

function f = shekel_handle(m)
  % The constants are taken once, into the handle.
  beta = 0.1 * [1; 2; 2; 4; 4; 6; 3; 7; 5; 5];
  C = [4 1 8 6 3 2 5 8 6 7; 4 1 8 6 7 9 5 1 2 3.6; 4 1 8 6 3 2 3 8 6 7; 4 1 8 6 7 9 3 1 2 3.6];
  f = @(x) shekel(x, C(:, 1:m), beta(1:m));
end

function y = shekel(x, C, beta)
  y = -sum(1 ./ (sum((x - C) .^ 2, 1)' + beta));
end

function y = rosenbrock(x)
  y = sum(100 * (x(2:end) - x(1:end-1) .^ 2) .^ 2 + (1 - x(1:end-1)) .^ 2);
end

function y = rastrigin(z)
  y = 10 * numel(z) + sum(z .^ 2 - 10 * cos(2 * pi * z));
end

function y = ackley(z)
  n = numel(z);
  y = -20 * exp(-0.2 * sqrt(sum(z .^ 2) / n)) - exp(sum(cos(2 * pi * z)) / n) + 20 + exp(1);
end

function y = levy(z)
  % The classical form has its optimum at ones; here it is at z = 0.
  w = 1 + z / 4;
  y = sin(pi * w(1)) ^ 2 + sum((w(1:end-1) - 1) .^ 2 .* (1 + 10 * sin(pi * w(1:end-1) + 1) .^ 2)) ...
      + (w(end) - 1) ^ 2 * (1 + sin(2 * pi * w(end)) ^ 2);
end

function y = griewank(z)
  y = 1 + sum(z .^ 2) / 4000 - prod(cos(z ./ sqrt((1:numel(z))')));
end

function y = ellipsoid(z)
  n = numel(z);
  y = sum(10 .^ (4 * (0:n-1)' / (n - 1)) .* z .^ 2);
end

function y = schwefel(x)
  y = 418.9828872724338 * numel(x) - sum(x .* sin(sqrt(abs(x))));
end

function y = pressure_vessel_cost(x)
  ts = 0.0625 * x(1);
  th = 0.0625 * x(2);
  y = 0.6224 * ts * x(3) * x(4) + 1.7781 * th * x(3) ^ 2 + 3.1661 * ts ^ 2 * x(4) + 19.84 * ts ^ 2 * x(3);
end

function ok = pressure_vessel_feasible(x)
  ts = 0.0625 * x(1);
  th = 0.0625 * x(2);
  ok = 0.0193 * x(3) <= ts && 0.00954 * x(3) <= th ...
       && pi * x(3) ^ 2 * x(4) + 4 / 3 * pi * x(3) ^ 3 >= 1296000;
end
