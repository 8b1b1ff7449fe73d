function [x, fval, exitflag, output] = minimize_problem(problem, clock)
  % MINIMIZE_PROBLEM  One search of a checked problem: vorlin_minimize
  % without several starts. It opens the call's record in the module, runs
  % the search and the Hessian through it and builds the outputs.
  %
  %   [x, fval, exitflag, output] = minimize_problem(problem, clock)
  %
  %   problem  from check_problem, with fun, outputs (1 or 2), undecided
  %            (true: fun is asked at its first evaluation) and opts (the
  %            checked options) added; each start of a multi-start runs
  %            from the same problem
  %   clock    tic of the call: MaxTime and output.elapsed count from it
  %
  % The record (vorlin('search open', ...)) counts every evaluation, keeps
  % the best valid point and its history, and checks MaxFunctionEvaluations,
  % MaxTime, ObjectiveLimit and the stop requests before each evaluation;
  % once one of them ends the call nothing more is evaluated. It is freed
  % however the call ends.
  opts = problem.opts;
  functions = [opts.OutputFcn, opts.PlotFcn];
  watched = ~isempty(functions);
  progress = [];
  every = 0;
  if watched || strcmp(opts.Display, 'iter')
    context = struct('display', opts.Display, 'functions', {functions}, 'shape', problem.shape, ...
                     'clock', clock);
    progress = @(values, best_x) progress_step(values, best_x, context);
    every = opts.DisplayInterval;
    if strcmp(opts.Display, 'iter')
      fprintf('%12s %15s %15s %11s %10s\n', 'evaluations', 'best cost', 'last cost', 'generated', 'accepted');
    end
    if watched
      init_values = struct('funccount', 0, 'fval', NaN, 'bestfval', NaN, 'bestx', reshape(problem.x0, problem.shape), ...
                           'lastfval', NaN, 'iteration', 0, 'accepted', 0, 'elapsed', toc(clock));
      call_user_functions(functions, reshape(problem.x0, problem.shape), init_values, 'init');
    end
  end

  % The Hessian's evaluations: 2 per real free variable and 4 per pair. The
  % search leaves them when the Hessian is asked for, or when they are a
  % small share of the cap.
  m = sum(problem.types < 0 & problem.ub > problem.lb);
  hessian_cost = 2 * m * m;
  cap = opts.MaxFunctionEvaluations;
  budget = cap;
  if strcmp(opts.Hessian, 'on') || strcmp(opts.Hessian, 'auto') && hessian_cost <= 0.1 * cap
    budget = cap - hessian_cost;
  end

  % outputs 0: fun itself tells at its first evaluation whether it returns
  % [cost, valid] (resolve_fun could not tell it from fun)
  outputs = problem.outputs;
  if problem.undecided
    outputs = 0;
  end
  box = struct('lb', problem.lb, 'ub', problem.ub, 'types', problem.types, 'outputs', outputs, ...
               'asRow', problem.as_row, 'errorsAsInvalid', strcmp(opts.FunctionErrors, 'invalid'));
  limits = struct('maxEvaluations', cap, 'maxTime', opts.MaxTime, 'elapsed', toc(clock), ...
                  'objectiveLimit', opts.ObjectiveLimit, 'progress', progress, 'progressEvery', every, ...
                  'progressAtBest', watched);
  constrained = ~isempty(opts.NonlinearConstraints);
  if constrained
    % the record calls nonlcon after fun at every point
    box.constraints = constrained_open(problem);
  end
  % the record is freed when this function returns, however it returns
  search = vorlin('search open', problem.fun, box, limits);
  cleanup = onCleanup(@() vorlin('search discard', search));
  if constrained
    % the record that keeps the constraint values
    problem.constraintLayer = search;
  end

  if all(problem.ub - problem.lb < 1e-18)
    % Every variable is fixed: x0 is the only point there is.
    try
      vorlin('search evaluate', search, problem.x0);
    catch err
      if ~strcmp(err.identifier, 'vorlin:searchStop')
        rethrow(err);
      end
    end
    state = vorlin('search state', search);
    run = struct('x', state.x, 'fval', state.fval, 'engineStatus', NaN, 'funcCount', state.evaluations, ...
                 'stopReason', 'engine', 'seed', opts.Seed, 'phases', [], 'stallRuns', opts.MaxStallRuns);
    exitflag = 1;
    message = 'Every variable is fixed (lb == ub): x is that point.';
    if isnan(run.fval)
      exitflag = -2;
      message = 'Every variable is fixed (lb == ub), and that point is not feasible. x and fval are NaN.';
    end
  else
    run = budget_search(problem, search, budget);
    [exitflag, message] = exit_outcome(run, cap);
  end

  % Tangents and Hessian at the best point, only when what is left of the
  % call can pay for them: the record's 'search derivatives' tells why not
  % (skipped). Either command gives the state the outputs are built from.
  if exitflag == -2 || strcmp(opts.Hessian, 'off')
    tangents = [];
    hessian = [];
    state = vorlin('search state', search);
  else
    [tangents, hessian, state, skipped] = vorlin('search derivatives', search, run.x, run.fval);
    if isempty(skipped)
      if ~isempty(state.stop)
        % a limit or a stop request ended the call inside the Hessian
        run.stopReason = state.stop;
        [exitflag, message] = exit_outcome(run, cap);
        message = [message, sprintf(' The Hessian was not finished: the call was stopped (%s).', state.stop)];
      elseif strcmp(run.stopReason, 'MaxFunctionEvaluations')
        message = sprintf(['Stopped at the cap of %d function evaluations (MaxFunctionEvaluations): ', ...
                           '%d for the search, %d for the Hessian.'], cap, state.evaluations - hessian_cost, ...
                          hessian_cost);
      end
      if state.fval < run.fval
        message = [message, ' A difference point of the Hessian was lower: x is that point; ', ...
                   'tangents and hessian were taken at the point the search returned.'];
      end
    elseif strcmp(skipped, 'evaluations')
      message = [message, sprintf(' The Hessian was not taken: it needs %d evaluations, %d were left.', ...
                                  hessian_cost, state.evaluationsLeft)];
    elseif strcmp(skipped, 'stop')
      message = [message, sprintf(' The Hessian was not taken: the call was stopped (%s).', state.stop)];
    else
      seconds_each = state.elapsed / max(state.evaluations, 1);
      message = [message, sprintf([' The Hessian was not taken: its %d evaluations would take about %.3g s, ', ...
                                   '%.3g s were left (MaxTime).'], hessian_cost, hessian_cost * seconds_each, ...
                                  state.timeLeft)];
    end
  end

  if state.funcErrors > 0
    message = [message, sprintf(' fun raised an error at %d of the %d evaluations (FunctionErrors ''invalid'').', ...
                                state.funcErrors, state.evaluations)];
  end

  % the record's best point: lower than the search's when a difference
  % point of the Hessian was
  if exitflag == -2
    x = reshape(run.x, problem.shape);
    fval = run.fval;
  else
    x = reshape(state.x, problem.shape);
    fval = state.fval;
  end
  if constrained
    [x, fval, exitflag, message, violation] = constrained_outcome(problem, state, exitflag, message);
  end
  phases = run.phases;
  if isempty(phases)
    phases = struct('start', {}, 'seed', {}, 'evaluations', {}, 'best', {}, 'engineStatus', {}, ...
                    'polishEvaluations', {}, 'polishBest', {}, 'bestSoFar', {});
  end
  output = struct('funcCount', state.evaluations, 'funcErrors', state.funcErrors, ...
                  'iterations', state.generated, 'message', message, ...
                  'seed', run.seed, 'elapsed', toc(clock), 'engineStatus', run.engineStatus, ...
                  'traceFile', opts.TraceFile, 'tangents', tangents, 'hessian', hessian, ...
                  'history', state.history, 'phases', phases);
  if constrained
    output.constrviolation = violation;
  end
  if watched
    done_values = struct('funccount', state.evaluations, 'fval', fval, 'bestfval', fval, 'bestx', x, ...
                         'lastfval', fval, 'iteration', state.generated, 'accepted', state.accepted, ...
                         'elapsed', output.elapsed);
    call_user_functions(functions, x, done_values, 'done');
  end
  if ~strcmp(opts.Display, 'off') && (any(strcmp(opts.Display, {'final', 'iter'})) || exitflag <= 0)
    fprintf('vorlin_minimize: %s\n  fval = %.10g after %d evaluations (exitflag %d).\n', message, fval, ...
            output.funcCount, exitflag);
  end
end
