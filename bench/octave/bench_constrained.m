% BENCH_CONSTRAINED  The cost per evaluation of a constrained call: six
% variables, two inequality constraints given as NonlinearConstraints,
% 20,000 evaluations, against the same problem given as [cost, valid]
% (valid where both constraints hold) and as a plain cost, in the same
% Octave process. Each form is one call of vorlin_minimize, timed once;
% the table gives microseconds per evaluation and the ratio to the
% [cost, valid] form.
%
% Run with the module folder (build/octave) and this folder on the path,
% or:
%   cmake --build build --target run_constrained_bench

n = 6;
budget = 20000;

function f = shifted_bowl(x)
  f = sum((x - 0.3) .^ 2);
end
function [c, ceq] = disc_and_plane(x)
  c = [sum(x .^ 2) - 1; x(1) + x(2) - 0.5];
  ceq = [];
end
function [f, valid] = bowl_where_feasible(x)
  f = sum((x - 0.3) .^ 2);
  valid = sum(x .^ 2) - 1 <= 0 && x(1) + x(2) - 0.5 <= 0;
end

x0 = zeros(1, n);
lb = -ones(1, n);
ub = ones(1, n);
base = vorlin_options('Display', 'off', 'Seed', 4242, 'MaxFunctionEvaluations', budget, 'MaxStallRuns', Inf);
% warm up the functions and the module
vorlin_minimize(@shifted_bowl, x0, lb, ub, setfield(base, 'MaxFunctionEvaluations', 500));

forms = {'NonlinearConstraints', @shifted_bowl, setfield(base, 'NonlinearConstraints', @disc_and_plane)
         '[cost, valid]', @bowl_where_feasible, setfield(base, 'FunctionOutputs', 2)
         'cost only (no constraints)', @shifted_bowl, base};
each = zeros(1, size(forms, 1));
fprintf('%-28s %11s %12s %14s\n', 'form', 'evaluations', 'us/eval', 'fval');
for k = 1:size(forms, 1)
  [name, fun, opts] = forms{k, :};
  tic;
  [~, fval, ~, output] = vorlin_minimize(fun, x0, lb, ub, opts);
  seconds = toc;
  each(k) = 1e6 * seconds / output.funcCount;
  fprintf('%-28s %11d %12.1f %14.8g\n', name, output.funcCount, each(k), fval);
end
fprintf('constrained / [cost, valid]: %.2f\n', each(1) / each(2));
