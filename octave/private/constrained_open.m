function constraints = constrained_open(problem)
  % CONSTRAINED_OPEN  The field constraints of the problem that opens a
  % constrained call's record (vorlin('search open', fun, box, limits)):
  % the record then calls the option NonlinearConstraints after fun at
  % every point, checks c and ceq, gives the search cost and the
  % feasibility, and keeps the best feasible point, the least infeasible
  % one and the latest points with their constraint values (read with
  % vorlin('search constraints', search) and vorlin('search take', search)).
  %
  %   constraints = constrained_open(problem)
  %
  %   problem      the checked problem with opts (NonlinearConstraints a
  %                function handle, as check_option_value leaves it)
  %   constraints  struct: nonlcon (a function handle), tolerance
  %                (ConstraintTolerance)
  %
  % Example:
  %   box.constraints = constrained_open(problem);
  %   search = vorlin('search open', problem.fun, box, limits);
  opts = problem.opts;
  constraints = struct('nonlcon', opts.NonlinearConstraints, 'tolerance', opts.ConstraintTolerance);
end
