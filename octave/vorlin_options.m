function options = vorlin_options (varargin)
% VORLIN_OPTIONS  Options for vorlin_minimize.
%
% Usage:
%   vorlin_options()                        % lists every option
%   options = vorlin_options()              % all options at their defaults ([])
%   options = vorlin_options('Name', value, ...)
%   options = vorlin_options(old, 'Name', value, ...)
%
% Example:
%   opts = vorlin_options('IntegerVariables', [1 3], 'MaxFunctionEvaluations', 2e4, 'Display', 'iter');
%
% Names match in any capitals, as optimset's do; an unknown name is an error
% that names the nearest option. A value of [] stands for the default.
% vorlin_minimize also takes a plain struct with these field names, and a
% struct from optimset or an optimoptions-like struct as it is (see "Names
% from optimset" below). Numbers may be of any real numeric class (single,
% int32, ...): they are taken as doubles.
%
% Options (default in brackets):
%   Cluster                 [[]] with UseParallel: a connections object of pconnect
%                           (Octave's parallel package); the starts run on its
%                           servers (docs/multistart.md says how to start servers).
%   ClusterTimeout          [Inf] with a Cluster: the longest wait, in seconds, for
%                           the next answer of a server; then the call ends with the
%                           error vorlin:multistart:timeout.
%   ConstraintTolerance     [1e-6] with NonlinearConstraints: x is feasible when
%                           every c <= ConstraintTolerance and every |ceq| <= it
%                           (TolCon is the older name).
%   Display                 ['final'] 'off' (or 'none'), 'final' (one line at the
%                           end), 'notify' (that line only when the run did not
%                           succeed, exitflag <= 0) or 'iter' (a progress line
%                           every DisplayInterval evaluations: evaluations, best
%                           cost, last cost, generated and accepted points).
%                           'final-detailed', 'notify-detailed' and
%                           'iter-detailed' are 'final', 'notify' and 'iter'.
%   DisplayInterval         [100] evaluations between iteration lines and between
%                           the 'iter' calls of OutputFcn and PlotFcn (these are
%                           also called at each new best)
%   Engine                  [struct()] engine options for experts: a struct whose
%                           fields are names of vorlin('set') options (help vorlin),
%                           for example struct('limit_acceptances', 5000). Every run
%                           starts from the engine's defaults with these over them.
%                           rand_seed, qox_out_file and test_in_cost_func are refused:
%                           use Seed and TraceFile.
%   FunctionErrors          ['error'] what an error raised by fun does: 'error'
%                           ends the call with that error, its own identifier
%                           and message; 'invalid' counts the evaluation, marks
%                           the point invalid (as a false valid does) and goes
%                           on; output.funcErrors says how many evaluations
%                           failed. Errors of vorlin itself (a cost that is not
%                           a real scalar, too few outputs) always end the call.
%   FunctionOutputs         ['auto'] how many outputs fun is asked for: 1 (the
%                           cost only), 2 ([cost, valid]), or 'auto': told from
%                           fun itself (help vorlin_minimize says how). Give 1
%                           or 2 where 'auto' cannot tell.
%   FunctionTolerance       [1e-6] an annealing run (with its polish) that lowers
%                           the best cost by no more than
%                           FunctionTolerance*(1+|best cost|) counts as a stall;
%                           see MaxStallRuns.
%   Hessian                 ['auto'] 'auto': output.hessian and output.tangents are
%                           taken when the evaluations left under
%                           MaxFunctionEvaluations can pay for them (2*m^2 for m real
%                           free variables); when that is at most a tenth of
%                           MaxFunctionEvaluations, the search leaves it over;
%                           'on': that many evaluations are kept back from the
%                           search for them; 'off': never.
%   IntegerVariables        [[]] indices of the variables that take whole values only
%                           (as intcon); their bounds and x0 must be whole numbers.
%   MaxFunctionEvaluations  [3000*numberOfVariables] hard cap on the evaluations of
%                           fun: the search, its derivative steps and the Hessian.
%                           A whole number from 1 to 2^53 (the largest count that
%                           is exact), Inf for no limit (the run then ends by
%                           MaxStallRuns, MaxTime or ObjectiveLimit), or a
%                           string 'k*numberOfVariables', as optimset writes it.
%   MaxStallRuns            [Inf] the search stops (exitflag 1) once this many
%                           annealing runs in a row have stalled (see
%                           FunctionTolerance); Inf: the budget is spent
%                           (without a cap on the evaluations, 6 stalled runs
%                           end the search).
%   MaxTime                 [Inf] seconds; checked before every evaluation.
%   NonlinearConstraints    [[]] a function handle or name, [c, ceq] = nonlcon(x):
%                           x is feasible where c <= ConstraintTolerance and
%                           |ceq| <= ConstraintTolerance (see help vorlin_minimize).
%   ObjectiveLimit          [-Inf] stop at the first feasible point with cost <= this.
%   OutputFcn               [[]] handle, name or cell of them, called as
%                           stop = f(x, optimValues, state) with state 'init',
%                           'iter' and 'done'; stop = true ends the run (exitflag -1).
%                           A name must be the name of a function (never an
%                           expression such as '@(x, v, s) ...'), and each
%                           function must take three inputs. stop must be
%                           true, false, a real number (nonzero: stop) or []
%                           (go on); anything else ends the call with the error
%                           vorlin:badOutputFcn.
%                           optimValues has funccount, fval (best cost so far),
%                           bestfval, bestx, lastfval, iteration, accepted, elapsed.
%                           x is the best point so far.
%   PlotFcn                 [[]] like OutputFcn; vorlin_plotbest plots the best cost.
%   Polish                  [true] polish the best point of every run (annealing
%                           or evolution) that found a lower cost by a local search: a bounded quasi-Newton search over the
%                           real variables with the integers held; then, with
%                           integer variables, a move to the integer values of
%                           lowest cost under a quadratic model fitted by
%                           differences (the reals following), and +-1 moves of
%                           the integers (one or two at a time), in turn while
%                           any of them gains. Its evaluations count
%                           toward MaxFunctionEvaluations. true/false or 'on'/'off'.
%   Seed                    [696969] seed of the random source; the same seed gives
%                           the same result, bit for bit.
%   Starts                  [1] independent searches from seeds that follow from
%                           Seed; the best is returned, each one in output.starts
%                           (help vorlin_minimize). Each start has the limits above.
%   TraceFile               [''] file for the engine's trace (at most 79 characters,
%                           no control characters); '' (or any empty string)
%                           writes none; 'STDOUT' writes it to the screen.
%   UseParallel             [false] true: run the Starts at once, in Workers processes
%                           of Octave's parallel package (octave-parallel) or on
%                           a Cluster. The result is the same as without.
%   Workers                 [processor cores] with UseParallel: processes that run
%                           starts at once; with a Cluster, on each server (default:
%                           the server's nlocaljobs setting or its cores).
%
% Names from optimset (and optimoptions):
%   MaxFunEvals             is MaxFunctionEvaluations
%   TolFun                  is FunctionTolerance
%   OutputFcns, PlotFcns    are OutputFcn and PlotFcn
%   TimeLimit               is MaxTime
%   FitnessLimit            is ObjectiveLimit
%   Display 'none', 'notify' and the '-detailed' values, as above.
%   Names that have no meaning here, such as MaxIter and MaxIterations (vorlin
%   has no iteration limit; use MaxFunctionEvaluations), TolX and
%   StepTolerance (vorlin has no step tolerance; the search ends on
%   MaxStallRuns and FunctionTolerance), TolCon, MaxStallIterations, HybridFcn
%   or TypicalX, are refused when they are named here with a value, and are
%   ignored in a struct passed to vorlin_minimize or to vorlin_options(old):
%   those left at [], and switches that are 'off', in silence, the others
%   with one warning vorlin:ignoredOption that names them. GradObj,
%   SpecifyObjectiveGradient and Jacobian 'on' (or true) are errors
%   (vorlin:conflictingOption): vorlin uses no gradients, and the second
%   output of fun is its validity flag. Two fields of one struct that set
%   one option to different values (MaxFunEvals and MaxFunctionEvaluations,
%   say) are an error too.
%
% Output:
%   options  a struct with one field per option.
%
% See also: vorlin_minimize, vorlin_plotbest.
  caller = 'vorlin_options';
  persistent unset  % every option at [], made once
  if (nargin == 0 && nargout == 0)
    table = user_option_table ();
    fprintf ('vorlin_minimize options (name, default, meaning):\n');
    for k = 1:size(table, 1)
      fprintf ('  %-23s %-25s %s\n', table{k, 1}, table{k, 3}, table{k, 4});
    end
    others = foreign_option_table ();
    aliases = others(strcmp (others(:, 2), 'alias'), [1, 3]);
    fprintf ('Names from optimset taken as these options:\n');
    for k = 1:size(aliases, 1)
      fprintf ('  %-23s %s\n', aliases{k, 1}, aliases{k, 2});
    end
    fprintf ('  %-23s %s\n', 'Display ''none''', 'Display ''off''');
    fprintf (['Names with no meaning here (MaxIter, TolX, ...) are refused when named, ', ...
              'and ignored with a warning in a struct from optimset; see help vorlin_options.\n']);
    return;
  end
  if (isempty (unset))
    table = user_option_table ();
    unset = cell2struct (repmat ({[]}, size(table, 1), 1), table(:, 1), 1);
  end
  options = unset;
  args = varargin;
  if (~isempty (args) && (isstruct (args{1}) || (isempty (args{1}) && isnumeric (args{1}))))
    old = args{1};
    args(1) = [];
    if (~isempty (old))
      if (~isscalar (old))
        error ('vorlin:badOptions', '%s: the options to start from must be a scalar struct.', caller);
      end
      [names, values] = option_struct_values (old, options, caller);
      for k = 1:numel (names)
        options.(names{k}) = values{k};
      end
    end
  end
  if (mod (numel (args), 2) ~= 0)
    error ('vorlin:badArguments', '%s: options come in name/value pairs.', caller);
  end
  for k = 1:2:numel (args)
    name = args{k};
    if (ischar (name) && isfield (unset, name))
      % an option under its own name
      options.(name) = check_option_value (name, args{k + 1}, caller);
      continue;
    end
    [name, foreign] = canonical_option_name (name, caller);
    if (isempty (name))
      foreign_option_value (foreign, args{k + 1}, caller, false);  % refused unless [] or off
    else
      options.(name) = check_option_value (name, args{k + 1}, caller);
    end
  end
end

%!test
%! o = vorlin_options ('display', 'ITER', 'maxfunctionevaluations', 500);
%! assert (o.Display, 'iter');
%! assert (o.MaxFunctionEvaluations, 500);
%! assert (isempty (o.Seed));
%! o = vorlin_options (o, 'Seed', 3);
%! assert ([o.Seed, o.MaxFunctionEvaluations], [3, 500]);
%!test
%! text = evalc ('vorlin_options ()');
%! assert (! isempty (strfind (text, 'MaxFunctionEvaluations')));
%! assert (! isempty (strfind (text, '3000*numberOfVariables')));
%!error <Did you mean 'Display'> vorlin_options ('Dispaly', 'off')
%!error <must be one of 'auto', 'on', 'off'> vorlin_options ('Hessian', 1)
%!error <at most 79 are allowed> vorlin_options ('TraceFile', repmat ('a', 1, 80))
%!test
%! % The names of optimset: aliases, a struct from optimset, names with no meaning here.
%! o = vorlin_options ('MaxFunEvals', 400, 'TolFun', 1e-3, 'Display', 'none');
%! assert ({o.MaxFunctionEvaluations, o.FunctionTolerance, o.Display}, {400, 1e-3, 'off'});
%! o = vorlin_options (struct ('maxfunevals', '200*numberofvariables', 'MaxIter', [], 'GradObj', 'off'));
%! assert (o.MaxFunctionEvaluations, '200*numberOfVariables');
%!error <vorlin has no iteration limit; use MaxFunctionEvaluations> vorlin_options ('MaxIter', 100)
%!error <options MaxFunEvals and MaxFunctionEvaluations both set> vorlin_options (struct ('MaxFunEvals', 5, 'MaxFunctionEvaluations', 6))
