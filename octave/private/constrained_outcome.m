function [x, fval, exitflag, message, violation] = constrained_outcome(problem, state, exitflag, message)
  % CONSTRAINED_OUTCOME  The result of a constrained call: the record's best
  % point when it found a feasible one, with its largest constraint
  % violation; otherwise the least infeasible point evaluated (the smallest
  % largest violation, the lower cost among equal ones), with exitflag -2
  % and a message that says it is infeasible. An infeasible point is never
  % returned as feasible.
  %
  %   [x, fval, exitflag, message, violation] = constrained_outcome(problem, state, exitflag, message)
  %
  %   problem  the checked problem, with constraintLayer (the call's
  %            record, which keeps the constraint values)
  %   state    vorlin('search state', ...) at the end of the call
  %   exitflag, message  those of the search
  %   violation  max(0, max(c), max(|ceq|)) at x; NaN when no point had a
  %              comparable cost
  layer = vorlin('search constraints', problem.constraintLayer);
  if ~isnan(state.fval)
    x = reshape(state.x, problem.shape);
    fval = state.fval;
    violation = layer.bestViolation;
    return;
  end
  exitflag = -2;
  x = NaN(problem.shape);
  fval = NaN;
  violation = NaN;
  if isempty(layer.leastX)
    return;
  end
  x = reshape(layer.leastX, problem.shape);
  fval = layer.leastF;
  violation = layer.leastViolation;
  message = sprintf(['No feasible point was found in %d evaluations: x is the least infeasible point evaluated ', ...
                     '(largest constraint violation %.6g, above ConstraintTolerance %g) and fval its cost.'], ...
                    state.evaluations, violation, problem.opts.ConstraintTolerance);
end
