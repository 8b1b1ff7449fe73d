% BQ_RUN_SOLVER  One run of one solver on problem p from x0, capped at
% budget evaluations of bq_cost (armed here). The record is read with
% bq_counter_result afterwards.
%
%   bq_run_solver(name, p, x0, budget, seed)
%
% Problems with constraint functions reach vorlin_minimize through its
% option NonlinearConstraints when it has that option, otherwise as the
% [cost, valid] form; the raw module gets the validity flag; every other
% solver the penalised cost (bq_cost).
function bq_run_solver(name, p, x0, budget, seed)
  switch name
    case 'vorlin'
      opts = struct('MaxFunctionEvaluations', budget, 'Seed', seed, ...
                    'IntegerVariables', p.intvars, 'Display', 'off');
      fun = @(x) bq_cost(x);       % bq_cost takes a second input of its own
      form = 'flag';
      if ~isempty(p.nonlcon)
        known = vorlin_options();
        if isfield(known, 'NonlinearConstraints')
          opts.NonlinearConstraints = p.nonlcon;
          if isfield(known, 'ConstraintTolerance')
            opts.ConstraintTolerance = bq_constraint_tolerance();
          end
          fun = @bq_plain_cost;
          form = 'separate';
        end
      end
      bq_counter_start(p, budget, false, false, form);
      vorlin_minimize(fun, x0, p.lb, p.ub, opts);
    case 'vorlin-raw'
      bq_counter_start(p, budget, false, false);
      types = -ones(p.n, 1);
      types(p.intvars) = 1;
      vorlin('reset');
      cleanup = onCleanup(@() vorlin('reset'));
      vorlin('set', 'qox_out_file', '/dev/null');
      vorlin('set', 'rand_seed', seed);
      vorlin('set', 'limit_generated', budget);
      vorlin('minimize', 'bq_raw_cost', x0, p.lb, p.ub, types);
    case 'samin'
      bq_counter_start(p, budget, true, true, 'penalised');
      rand('state', seed);
      o = optimset('Algorithm', 'samin', 'lbound', p.lb, 'ubound', p.ub);
      try
        nonlin_min(@(x) bq_cost(x), x0, o);
      catch err
        budget_spent(err);
      end
    case {'nlopt-crs2', 'nlopt-directl', 'nlopt-mlsl', 'nlopt-isres', 'nlopt-esch'}
      bq_counter_start(p, budget, true, false, 'penalised');
      opt = struct('lower_bounds', p.lb', 'upper_bounds', p.ub', 'maxeval', budget, ...
                   'min_objective', @bq_cost);
      switch name
        case 'nlopt-crs2', opt.algorithm = NLOPT_GN_CRS2_LM;
        case 'nlopt-directl', opt.algorithm = NLOPT_GN_DIRECT_L;
        case 'nlopt-isres', opt.algorithm = NLOPT_GN_ISRES;
        case 'nlopt-esch', opt.algorithm = NLOPT_GN_ESCH;
        case 'nlopt-mlsl'
          opt.algorithm = NLOPT_G_MLSL_LDS;
          opt.local_optimizer = struct('algorithm', NLOPT_LN_BOBYQA, 'xtol_rel', 1e-8);
      end
      nlopt_optimize(opt, x0');
    case 'fminsearch-restarts'
      bq_counter_start(p, budget, true, true, 'penalised');
      rand('state', seed);
      fminsearch_restarts(p, x0);
    otherwise
      error('vorlin:bench', 'bq_run_solver: unknown solver "%s"', name);
  end
end

function budget_spent(err)
  if !strcmp(err.identifier, 'bq:budget')
    rethrow(err);
  end
end

function fminsearch_restarts(p, x0)
  % Bounded through x = lb + (ub - lb) (1 + sin y) / 2: every y maps into
  % the box. Each restart starts from the best point so far when the
  % previous one improved it, otherwise from a random point.
  span = p.ub - p.lb;
  to_x = @(y) p.lb + span .* (1 + sin(y)) / 2;
  to_y = @(x) asin(min(max(2 * (x - p.lb) ./ max(span, realmin) - 1, -1), 1));
  fy = @(y) bq_cost(to_x(y));
  o = optimset('Display', 'off');
  start = x0;
  best = Inf;
  try
    while true
      [y, fval] = fminsearch(fy, to_y(start), o);
      if fval < best - 1e-10 * (1 + abs(best))
        best = fval;
        start = to_x(y);
      else
        start = p.lb + span .* rand(p.n, 1);
      end
    end
  catch err
    budget_spent(err);
  end
end
