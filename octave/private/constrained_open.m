function [fun, outputs, id] = constrained_open(problem, fun_outputs)
  % CONSTRAINED_OPEN  The function that a constrained call's record
  % evaluates: problem.fun and the option NonlinearConstraints joined by
  % constraint_layer, in the record's form [searchCost, feasible]
  % (outputs 3). The caller closes the layer (constraint_layer('close', id))
  % however the call ends.
  %
  %   [fun, outputs, id] = constrained_open(problem, fun_outputs)
  %
  %   problem      the checked problem with fun and opts
  %   fun_outputs  the outputs asked of fun: 1, 2 ([cost, valid]) or 0 (fun
  %                itself tells at its first evaluation)
  opts = problem.opts;
  setup = struct('fun', problem.fun, 'outputs', fun_outputs, 'nonlcon', opts.NonlinearConstraints, ...
                 'tol', opts.ConstraintTolerance, 'n', problem.n, 'caller', 'vorlin_minimize');
  id = constraint_layer('open', setup);
  fun = @(x) constraint_layer(x, id);
  outputs = 3;
end
