function result = __vorlin_minimize_start__ (fun, x0, lb, ub, options, trace, index, seed)
  % __VORLIN_MINIMIZE_START__  One start of a multi-start vorlin_minimize:
  % the single search from SEED, as a struct.
  %
  %   result = __vorlin_minimize_start__(fun, x0, lb, ub, options, trace, index, seed)
  %
  % options are the checked options of one search (no multi-start); trace
  % is the TraceFile of the whole call ('' for none): start INDEX writes its
  % trace to that name with "_start<INDEX>" before the extension. result
  % has the fields x, fval, exitflag and output of vorlin_minimize.
  %
  % It runs in worker processes and on cluster servers, and so is not
  % private: they call it by name.
  options.Seed = seed;
  options.TraceFile = multistart_trace_name (trace, index);
  [x, fval, exitflag, output] = vorlin_minimize (fun, x0, lb, ub, options);
  result = struct ('x', x, 'fval', fval, 'exitflag', exitflag, 'output', output);
end

%!test
%! % Start 2 is the plain search from its seed, with a trace of its own.
%! f = @(x) sum ((x - 0.25) .^ 2);
%! opts = vorlin_options ('Display', 'off', 'MaxFunctionEvaluations', 300, 'Hessian', 'off');
%! trace = [tempname() '.log'];
%! result = __vorlin_minimize_start__ (f, [0.9 -0.6], [-1 -1], [1 1], opts, trace, 2, 77);
%! [x, fval, exitflag] = vorlin_minimize (f, [0.9 -0.6], [-1 -1], [1 1], vorlin_options (opts, 'Seed', 77));
%! assert ({result.x, result.fval, result.exitflag}, {x, fval, exitflag});
%! [folder, name] = fileparts (trace);
%! assert (result.output.traceFile, fullfile (folder, [name '_start2.log']));
%! assert (exist (result.output.traceFile, 'file') == 2);
%! delete (result.output.traceFile);
