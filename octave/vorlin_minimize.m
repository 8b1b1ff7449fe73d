function [x, fval, exitflag, output] = vorlin_minimize (fun, x0, lb, ub, options)
% VORLIN_MINIMIZE  Global minimisation of a function over a box, with real
% and integer variables.
%
% Usage:
%   x = vorlin_minimize(fun, x0, lb, ub)
%   [x, fval, exitflag, output] = vorlin_minimize(fun, x0, lb, ub, options)
%
% Example:
%   f = @(x) sum ((x - 1) .^ 2) + 10 * sum (1 - cos (2 * pi * (x - 1)));
%   [x, fval, exitflag] = vorlin_minimize(f, [0 0], [-5 -5], [5 5])
%
% Inputs:
%   fun      a function handle (anonymous, nested, subfunction or named) or
%            the name of a function. It is called with x in the shape of x0
%            and returns the cost, or [cost, valid], where a false valid
%            marks a point outside the feasible region. It is called as
%            fun(x) (a name must be a function name, never an expression).
%            Which form is used is told from fun itself, without calling
%            it (FunctionOutputs 'auto'): a named function, subfunction or
%            nested function is asked for two outputs when it declares two
%            or more, for the cost only when it declares one; an anonymous
%            function whose body is one call g(...) returns what g
%            returns (g a handle captured in the closure or a function on
%            the path), so @(x) mycost(x, data) keeps the validity of a
%            [cost, valid] mycost; any other anonymous function and a
%            built-in give the cost only. Where this cannot tell
%            (varargout, or g a local function of the file that made the
%            closure), fun is asked for [cost, valid] at its first
%            evaluation, and for the cost only from then on if it has one
%            output; that evaluation counts toward MaxFunctionEvaluations.
%            FunctionOutputs 1 or 2 states the form. A fun that cannot be
%            called as fun(x) is refused before any evaluation
%            (vorlin:badFun): no input, more than one input (give a
%            function with optional inputs as @(x) name(x)), or no output.
%            Extra data reaches fun through a closure: @(x) mycost(x, data).
%   x0       the starting point, a real row or column vector. When every
%            variable is fixed, fun is evaluated once, at x0.
%   lb, ub   finite lower and upper bounds, vectors of the length of x0
%            (rows or columns). lb(i) == ub(i) fixes variable i.
%   options  a struct from vorlin_options, or a plain struct with the same
%            field names (matched in any capitals); see help vorlin_options.
%
% Constraints: the option NonlinearConstraints takes a function (a handle or
% a name) called as [c, ceq] = nonlcon(x), with x in the shape of x0; x is
% feasible when every c <= ConstraintTolerance (default 1e-6) and every
% |ceq| <= ConstraintTolerance (ceq = [] when there are no equalities).
% fun and nonlcon are each called once per point, and the pair counts as
% one evaluation. c and ceq must be real numeric vectors without NaN (Inf in
% c marks a point far outside), of the same lengths at every point;
% anything else ends the call with vorlin:badConstraints. fun may still
% return [cost, valid]: a false valid makes the point infeasible too. The
% search anneals on a penalised cost (the cost plus a weighed sum of the
% violations), searches from the least infeasible point while none is
% feasible, and polishes with a local method that follows the constraints
% (see docs/algorithm.md); x and fval are the best feasible point. Example:
%   nonlcon = @(x) deal(x(1)^2 + x(2)^2 - 1, []);     % inside the unit disc
%   o = vorlin_options('NonlinearConstraints', nonlcon, 'Display', 'off');
%   [x, fval, exitflag, output] = vorlin_minimize(@(x) x(1) + x(2), [0 0], [-2 -2], [2 2], o)
%   % x = [-0.7071 -0.7071], fval = -1.4142, output.constrviolation <= 1e-6
%
% Costs that cannot be compared: a NaN cost, an infinite cost or a cost of
% magnitude 1e18 or more marks the point invalid, as a false valid does. The
% search goes on around it; such points never become the result. With
% FunctionErrors 'invalid', an evaluation in which fun raises an error marks
% the point invalid too; output.funcErrors counts them.
%
% Outputs:
%   x         the best valid point among all evaluations (derivative steps
%             included), in the shape of x0; NaN (size of x0) when no valid
%             point was found. With NonlinearConstraints, the best feasible
%             point, or the least infeasible one when none was feasible.
%   fval      its cost; NaN when no valid point was found.
%   exitflag  how the run ended:
%               1  the best cost stalled: MaxStallRuns annealing runs in
%                  a row (with their polish) lowered it by no more than
%                  FunctionTolerance*(1+|fval|) (only when MaxStallRuns is
%                  given, or with a cap above one round of the search or
%                  none: see the search below);
%               5  a valid cost at or below ObjectiveLimit was found;
%               0  MaxFunctionEvaluations was reached;
%              -1  an OutputFcn or PlotFcn asked to stop, or fun called
%                  vorlin ('immediate exit');
%              -2  no feasible point was found (x and fval are NaN; with
%                  NonlinearConstraints, x is the least infeasible point
%                  evaluated and fval its cost); this outranks every other
%                  ending;
%              -4  the search could not go on: the last MaxStallRuns runs each
%                  gave up on too many invalid points in a row (x is the
%                  best valid point found);
%              -5  MaxTime was reached.
%   output    a struct with the fields
%               funcCount     evaluations of fun, all of them counted
%               constrviolation  with NonlinearConstraints only: the
%                             largest violation at x, max(0, max(c),
%                             max(|ceq|)) (NaN when no point had a cost)
%               funcErrors    evaluations in which fun raised an error taken
%                             as an invalid point (FunctionErrors 'invalid')
%               iterations    points the engine generated
%               message       how the run ended, in words
%               seed          the seed used (pass it as Seed to repeat)
%               elapsed       seconds the call took
%               engineStatus  the engine's own exit status (see help vorlin);
%                             NaN when every variable is fixed
%               traceFile     the trace file, or '' when none was written
%               tangents      gradient at x by finite differences (NaN for
%                             integer and fixed variables; [] when not taken)
%               hessian       Hessian at x by central differences, with an
%                             absolute step eps^(1/4)*max(|x(i)|,1) that
%                             stays sound near a zero coordinate (one-sided
%                             next to a bound); NaN rows and columns for
%                             integer and fixed variables; [] when not taken
%                             (see the option Hessian; with
%                             NonlinearConstraints only when Hessian is
%                             'on'). It costs 2*m^2
%                             evaluations for m real free variables, counted
%                             in funcCount. Standard errors of the real
%                             variables depend on the cost: for a negative
%                             log-likelihood, sqrt(diag(inv(H))); for a
%                             sum of squared residuals SSR over N residuals
%                             and p parameters, sqrt(diag(2*s2*inv(H)))
%                             with s2 = SSR/(N-p), since H is then about
%                             2*J'*J (J the residuals' Jacobian).
%               history       [evaluation count, best cost] at each new best
%               phases        one element per run: start ('x0', 'best' or
%                             'random' for an annealing run, 'axes' for
%                             the pass along the axes, 'evolution' for a
%                             run of the evolution phase; the last two
%                             have engineStatus NaN), seed, evaluations,
%                             best (its best cost, NaN for none),
%                             engineStatus, polishEvaluations, polishBest
%                             (NaN when not polished) and bestSoFar (over
%                             all phases); and
%                             one with start 'sample' (engineStatus NaN) for
%                             the even sample of the box that follows a run
%                             that found no valid point (with
%                             NonlinearConstraints, start 'feasibility': the
%                             constrained polish from the least infeasible
%                             point, with its evaluations in
%                             polishEvaluations)
%             iterations and engineStatus count all runs and give the last
%             run's status.
%
% The search: annealing run 0, the evolution phase, then more annealing
% runs, each run followed by a polish of its best point when it found a
% lower cost (option Polish), until MaxFunctionEvaluations is spent. Run 0
% starts at x0 and gets 15 % of the budget. Then, when a tenth of the
% budget pays for 20 values a variable or more, one pass along the axes
% from the best point: each variable in turn tries that many values spread
% evenly over its range (at most 100; an integer its whole numbers), the
% others held, and keeps the lowest; on a cost that is a sum over its
% variables this finds each variable's basin at once. On a budget of at least
% 400*(n+1) evaluations the evolution phase follows, in two parts: runs of
% an evolution strategy that adapts the covariance matrix of
% its normal search distribution to the problem's own axes (rank-one and
% rank-mu updates, cumulative step-size control), in the box scaled to the
% unit cube, each with a step of 0.3. Its first run starts at the best
% point so far with 4+floor(3*ln(n)) points a generation, every later one
% at a fresh uniform random point with twice the population of the one
% before. A run ends when its spread or its costs have shrunk below 1e-12,
% its covariance is degenerate (condition above 1e14), it gained nothing
% for 120+60*n/lambda generations, it found no valid point for 20
% generations, or the part's share is spent. The first part gets a quarter
% of 80 % of what run 0 left. Unless it found a cost below run 0's, the
% annealing runs get the rest of the budget; otherwise one annealing run
% (around the best point) follows, and unless that run lowers the best
% cost, the second part gets 80 % of what is left, its runs going on from
% fresh random points with the population doubling on from where the first
% part left it (so a problem that suits the axis moves, a separable one,
% goes back to the annealing). Points drawn outside the box are reflected
% into it; integer variables are rounded when evaluated, and their spread
% is kept at least a fifth of one whole step, so that they never freeze.
% Its draws come from a random source of its own, seeded from Seed +
% 104729 for the first part and Seed + 2*104729 for the second (not from
% the host's rand or randn). Each run is one element of output.phases
% (start 'evolution'); the polish of a part's best point is on its last
% element. The annealing runs after run 0 get 20 % of what is left each
% (at least 20*(n+1) evaluations): odd runs anneal again around the best point
% so far, the other runs start from random points. On a small budget, from
% 100*(n+1) to below 250*(n+1) evaluations, every later run starts from
% random points: the polish refines the best point, and more restarts find
% more basins. Run k uses the seed Seed + 7919*k. The polish of one point
% takes at most 200*(n+1) evaluations. Where fun marks points invalid, the
% polish follows the edge of the valid region (a step that leaves it is led
% back by another variable, so the search slides along the edge), and an
% integer move that leaves it is tried with the real variables walked along
% that edge. Every evaluation of every phase counts toward
% MaxFunctionEvaluations, which is never exceeded. The search ends sooner
% only at ObjectiveLimit or MaxTime, by a stop request, or when the user
% sets MaxStallRuns: then it stops once that many annealing runs in a row
% lowered the best cost by no more than FunctionTolerance*(1+|fval|) (a
% part of the evolution phase that lowers it starts the count again). A
% cap above one round of max(1e5, 3000*n) evaluations, or none
% (MaxFunctionEvaluations Inf), plans the runs as for one round, and then
% 6 stalled runs end the search when MaxStallRuns is Inf: a solved problem
% ends after the same evaluations whatever the cap.
%
% Engine settings: for n free variables and a run of K evaluations the
% schedule is fitted so that the parameter temperature falls from T1 at the
% first generated point to T2 at the K-th, with the engine's law
% T(k) = T0*exp(-c*k^(1/n)):
%   temperature_anneal_scale       1 (so that c = -ln(temperature_ratio_scale))
%   temperature_ratio_scale        exp(-c), c = ln(T1/T2) / (K^(1/n) - 1)
%   initial_parameter_temperature  T0 = T1*exp(c), at most 1e6
%   cost_parameter_scale_ratio     1 (0.5 around the best point, below)
%   limit_generated                K;  limit_acceptances 0 (off)
%   user_initial_parameters        1 for run 0 and the runs around the best
%                                  point, 0 for the random starts
% with T1 = 1, T2 = 1e-6 for run 0 (the whole box), T1 = 1e-3, T2 = 1e-9
% around the best point and T1 = 1e-4, T2 = 1e-9 for the random starts.
% With n >= 8 free variables and a budget of at least 2500*(n+1)
% evaluations, run 0 ends warmer, at T2 = 1e-3, still choosing among basins
% (the polish takes its best point to the last digits), runs 1, 5, 9, ...
% around the best point go from T1 = 1e-2 to T2 = 1e-6, warm enough to
% jump into a neighbouring basin, and the runs around the best point lower
% their cost temperature half as fast (cost_parameter_scale_ratio 0.5), so
% that they still accept the climb out of their basin. The engine's law
% puts nearly all the points of a run near its final temperature when n is
% large.
% The engine's defaults hold for every other option. options.Engine
% overrides any of these, in every run. Without this fit the engine's
% defaults freeze a 2-D run after about 1,300 points while a 10-D run stays
% far from converged.
%
% Several starts (options Starts, UseParallel, Workers, Cluster and
% ClusterTimeout): independent searches from seeds that follow from Seed
% alone (start 1 from Seed itself, start k from
% mod(mod(abs(Seed), 65536) + (k - 1) * 40503, 65536)), one after another,
% or at once in worker processes of Octave's parallel package or on the
% servers of a Cluster. x, fval and exitflag are those of the best start:
% the lowest fval, the lowest start index among equal ones, a start without
% a feasible point last. output is that start's output, with funcCount
% and funcErrors counting those of every start, bestStart, and starts: one
% element per start with start, seed, x, fval, exitflag, funcCount,
% message, host, elapsed and its whole output. The result does not depend
% on Workers or on where the starts run. Each start has the limits of the
% call and prints nothing (Display prints one line for the whole call);
% OutputFcn and PlotFcn are refused. A start whose fun fails, a
% worker process or server that goes away, and a server silent for
% ClusterTimeout seconds end the call with an error vorlin:multistart:...
% that says which. In MATLAB (untested), run the starts with parfor, each
% with its Seed (see docs/multistart.md).
%
% The run is reproducible: the same inputs and Seed give the same result,
% bit for bit. vorlin_minimize leaves the options of vorlin ('set') exactly
% as it found them, also after an error in fun or an interrupt (Ctrl-C), and
% it may be called from inside a cost function (nested use). Every run
% starts from the engine's defaults, with the fitted settings and then
% options.Engine over them.
%
% See also: vorlin_options, vorlin_plotbest, vorlin.

  caller = 'vorlin_minimize';
  if nargin < 4
    error('vorlin:notEnoughInputs', '%s: fun, x0, lb and ub are required (bounds must be finite).', caller);
  end
  if nargin < 5
    options = [];
  end
  clock = tic();
  [fun, outputs, undecided] = resolve_fun(fun, caller);
  if ~(isnumeric(x0) && isvector(x0))
    check_problem(x0, lb, ub, [], caller);  % reports the argument
  end
  opts = resolve_options(options, numel(x0), caller);
  if isnumeric(opts.FunctionOutputs)
    outputs = opts.FunctionOutputs;
    undecided = false;
  end
  if ~isempty(opts.NonlinearConstraints) && strcmp(opts.Hessian, 'auto')
    % at an active constraint the difference points leave the feasible
    % region, where the search cost is not the cost
    opts.Hessian = 'off';
  end
  problem = check_problem(x0, lb, ub, opts.IntegerVariables, caller);
  problem.fun = fun;
  problem.outputs = outputs;
  problem.undecided = undecided;   % fun itself is asked at its first evaluation
  problem.opts = opts;

  if strcmp(opts.Hessian, 'on')
    m = sum(problem.types < 0 & problem.ub > problem.lb);
    if opts.MaxFunctionEvaluations <= 2 * m * m
      error('vorlin:badOptionValue', ['%s: option Hessian ''on'' needs %d evaluations for %d variables; ', ...
                                      'MaxFunctionEvaluations (%d) leaves none for the search.'], ...
            caller, 2 * m * m, m, opts.MaxFunctionEvaluations);
    end
  end

  if opts.Starts > 1 || opts.UseParallel
    % several starts: each one a whole search of the same checked problem
    [x, fval, exitflag, output] = multistart_minimize(problem, clock, caller);
  else
    [x, fval, exitflag, output] = minimize_problem(problem, clock);
  end
end

%!test
%! % A bowl: the lowest point, exit flag 0 (the budget spent), the Hessian at it.
%! [x, fval, exitflag, output] = vorlin_minimize (@(x) sum ((x - 0.25) .^ 2), [0.9 -0.6], [-1 -1], [1 1], ...
%!                                                struct ('Display', 'off'));
%! assert (exitflag, 0);
%! assert (x, [0.25 0.25], 1e-3);
%! assert (fval < 1e-6);
%! assert (diag (output.hessian), [2; 2], 0.02);
%! assert (output.history(end, 2), fval);
%!test
%! % The cap holds, and no feasible point gives NaN and -2.
%! [~, ~, exitflag, output] = vorlin_minimize (@(x) sum (x .^ 2), [0.5; 0.5], [-1; -1], [1; 1], ...
%!                                            struct ('MaxFunctionEvaluations', 50, 'Display', 'off'));
%! assert ([exitflag, output.funcCount], [0, 50]);
%! [x, fval, exitflag] = vorlin_minimize (@(x) NaN, [0.5 0.5], [-1 -1], [1 1], ...
%!                                        struct ('MaxFunctionEvaluations', 200, 'Display', 'off'));
%! assert ({x, fval, exitflag}, {[NaN NaN], NaN, -2});
%!test
%! % The same seed repeats the run bit for bit.
%! o = struct ('Seed', 7, 'Display', 'off', 'Hessian', 'off');
%! [x1, f1] = vorlin_minimize (@(x) sum (cos (5 * x)), [0 0], [-2 -2], [2 2], o);
%! [x2, f2] = vorlin_minimize (@(x) sum (cos (5 * x)), [0 0], [-2 -2], [2 2], o);
%! assert (isequal ([x1 f1], [x2 f2]));
%!error <x0\(2\) = 2 lies outside> vorlin_minimize (@(x) sum (x), [0 2], [-1 -1], [1 1])
%!error <lb\(1\) is -Inf> vorlin_minimize (@(x) sum (x), [0 0], [-Inf -1], [1 1])
%!error <Did you mean 'MaxTime'> vorlin_minimize (@(x) sum (x), [0 0], [-1 -1], [1 1], struct ('MaxTim', 1))
