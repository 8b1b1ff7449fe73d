function table = foreign_option_table ()
  % FOREIGN_OPTION_TABLE  Option names that users bring from optimset,
  % optimoptions and other minimisers: one row per name, {name, kind,
  % option, text}. The kinds:
  %   'alias'     the same option under its older name: OPTION takes the value
  %   'none'      no meaning here: TEXT says what to use instead
  %   'switch'    a feature that vorlin lacks: off (or false) is passed over
  %               in silence; on is treated as 'none'
  %   'conflict'  a switch whose on value cannot be honoured (it changes what
  %               fun returns): on is always an error
  %   'hint'      not an option anywhere vorlin reads one; an unknown name
  %               that suggests OPTION
  persistent cached
  if (~isempty (cached))
    table = cached;
    return;
  end
  no_iterations = 'vorlin has no iteration limit; use MaxFunctionEvaluations';
  no_step = ['vorlin has no step tolerance; the search ends when MaxStallRuns runs in a row gain ', ...
             'no more than FunctionTolerance, or at MaxFunctionEvaluations'];
  no_constraints = ['vorlin takes the constraints as NonlinearConstraints, [c, ceq] = nonlcon(x), ', ...
                    'without their gradients'];
  stall = 'use MaxStallRuns (annealing runs in a row that gain nothing)';
  schedule = ['the annealing schedule is fitted to the evaluation budget; set the engine itself ', ...
              'through Engine (help vorlin)'];
  gradients = 'vorlin uses no gradients, and a second output of fun is read as its validity flag';
  unused = 'vorlin does not use it';
  table = {
    'MaxFunEvals',                'alias',    'MaxFunctionEvaluations', ''
    'TolFun',                     'alias',    'FunctionTolerance',      ''
    'OutputFcns',                 'alias',    'OutputFcn',              ''
    'PlotFcns',                   'alias',    'PlotFcn',                ''
    'TimeLimit',                  'alias',    'MaxTime',                ''
    'FitnessLimit',               'alias',    'ObjectiveLimit',         ''
    'MaxIter',                    'none',     '', no_iterations
    'MaxIterations',              'none',     '', no_iterations
    'MaxGenerations',             'none',     '', no_iterations
    'Generations',                'none',     '', no_iterations
    'TolX',                       'none',     '', no_step
    'StepTolerance',              'none',     '', no_step
    'MeshTolerance',              'none',     '', no_step
    'TolMesh',                    'none',     '', no_step
    'OptimalityTolerance',        'none',     '', 'vorlin has no optimality test; use FunctionTolerance'
    'TolCon',                     'alias',    'ConstraintTolerance',    ''
    'NonlinearConstraintAlgorithm', 'none',   '', no_constraints
    'MaxStallIterations',         'none',     '', stall
    'StallIterLimit',             'none',     '', stall
    'MaxStallGenerations',        'none',     '', stall
    'StallGenLimit',              'none',     '', stall
    'MaxStallTime',               'none',     '', 'use MaxTime'
    'StallTimeLimit',             'none',     '', 'use MaxTime'
    'InitialTemperature',         'none',     '', schedule
    'TemperatureFcn',             'none',     '', schedule
    'AnnealingFcn',               'none',     '', schedule
    'AcceptanceFcn',              'none',     '', schedule
    'ReannealInterval',           'none',     '', schedule
    'HybridFcn',                  'none',     '', 'the best point of each annealing run is refined by a local search; see Polish'
    'PopulationSize',             'none',     '', 'vorlin keeps no population; Starts runs independent searches'
    'SwarmSize',                  'none',     '', 'vorlin keeps no swarm; Starts runs independent searches'
    'PlotInterval',               'none',     '', 'use DisplayInterval'
    'TypicalX',                   'none',     '', unused
    'DiffMaxChange',              'none',     '', unused
    'DiffMinChange',              'none',     '', unused
    'FinDiffRelStep',             'none',     '', unused
    'FiniteDifferenceStepSize',   'none',     '', unused
    'FinDiffType',                'none',     '', unused
    'FiniteDifferenceType',       'none',     '', unused
    'Algorithm',                  'none',     '', unused
    'Updating',                   'none',     '', unused
    'HessFcn',                    'none',     '', unused
    'HessMult',                   'none',     '', unused
    'HessPattern',                'none',     '', unused
    'HessianFcn',                 'none',     '', unused
    'HessianMultiplyFcn',         'none',     '', unused
    'HessianApproximation',       'none',     '', unused
    'HessUpdate',                 'none',     '', unused
    'MaxPCGIter',                 'none',     '', unused
    'PrecondBandWidth',           'none',     '', unused
    'TolPCG',                     'none',     '', unused
    'MaxSQPIter',                 'none',     '', unused
    'JacobMult',                  'none',     '', unused
    'JacobPattern',               'none',     '', unused
    'FunValCheck',                'switch',   '', 'a NaN or infinite cost marks the point invalid; other bad costs are errors'
    'AutoScaling',                'switch',   '', unused
    'ScaleProblem',               'switch',   '', unused
    'LargeScale',                 'switch',   '', unused
    'Diagnostics',                'switch',   '', unused
    'ComplexEqn',                 'switch',   '', unused
    'DerivativeCheck',            'switch',   '', 'vorlin uses no gradients'
    'CheckGradients',             'switch',   '', 'vorlin uses no gradients'
    'GradConstr',                 'switch',   '', no_constraints
    'SpecifyConstraintGradient',  'switch',   '', no_constraints
    'GradObj',                    'conflict', '', gradients
    'SpecifyObjectiveGradient',   'conflict', '', gradients
    'Jacobian',                   'conflict', '', gradients
    'MaxFunctionEvals',           'hint',     'MaxFunctionEvaluations', ''
    'MaxEvaluations',             'hint',     'MaxFunctionEvaluations', ''
    'MaxEvals',                   'hint',     'MaxFunctionEvaluations', ''
    'MaxFEvals',                  'hint',     'MaxFunctionEvaluations', ''
    'MaxFun',                     'hint',     'MaxFunctionEvaluations', ''
    'MaxFev',                     'hint',     'MaxFunctionEvaluations', ''
    'Budget',                     'hint',     'MaxFunctionEvaluations', ''
    'Tol',                        'hint',     'FunctionTolerance',      ''
    'FTol',                       'hint',     'FunctionTolerance',      ''
    'Timeout',                    'hint',     'MaxTime',                ''
    'MaxSeconds',                 'hint',     'MaxTime',                ''
    'TargetValue',                'hint',     'ObjectiveLimit',         ''
    'StopValue',                  'hint',     'ObjectiveLimit',         ''
    'IntCon',                     'hint',     'IntegerVariables',       ''
    'Integers',                   'hint',     'IntegerVariables',       ''
    'RandomSeed',                 'hint',     'Seed',                   ''
    'RngSeed',                    'hint',     'Seed',                   ''
    'Rng',                        'hint',     'Seed',                   ''
    'Verbose',                    'hint',     'Display',                ''
    'Disp',                       'hint',     'Display',                ''
    'Callback',                   'hint',     'OutputFcn',              ''
    'LocalSearch',                'hint',     'Polish',                 ''
    'Restarts',                   'hint',     'Starts',                 ''
    'NumStarts',                  'hint',     'Starts',                 ''
    'StartPoints',                'hint',     'Starts',                 ''
    'Parallel',                   'hint',     'UseParallel',            ''
    'LogFile',                    'hint',     'TraceFile',              ''
  };
  cached = table;
end
