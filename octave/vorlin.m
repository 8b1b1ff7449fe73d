% VORLIN  Global minimisation by simulated annealing, for real and integer
% parameters, with a MATLAB or Octave cost function.
%
%   [cost, x, tangents, curvature, status] = ...
%       vorlin('minimize', 'costname', x0, lower, upper, types, extra1, ...)
%   vorlin('set')                 lists the 23 options and their values
%   vorlin('set', 'name')         shows one option
%   vorlin('set', 'name', value)  changes one option (prints nothing)
%   vorlin('reset')               restores every option to its default
%   vorlin('immediate exit')      asks the running minimisation to stop
%                                 (see IMMEDIATE EXIT for when it acts)
%
% Commands are matched exactly: lower case, no extra blanks.
%
% Most users call vorlin_minimize instead (help vorlin_minimize): it takes a
% function handle, checks its arguments, leaves these options untouched and
% returns [x, fval, exitflag, output].
%
% MINIMIZE
%   'costname'  name of the cost function (at most 79 characters), or a
%               function handle (@costname, or an anonymous function that
%               takes the same inputs). A handle is called through feval
%               with the same arguments, so a handle to a function gives the
%               results and trace of its name, bit for bit.
%   x0          starting point, a column of n real, finite doubles.
%   lower       lower bounds, a column of n real, finite doubles.
%   upper       upper bounds, a column of n real, finite doubles.
%   types       one code per parameter, truncated toward zero:
%                 -1  real parameter
%                 -2  real parameter, left out of the derivatives
%                  1  integer parameter (derivatives only when
%                     include_integer_parameters is 1)
%                  2  integer parameter, left out of the derivatives
%               A parameter whose two bounds are equal is fixed: it keeps its
%               value and is never drawn. At least one parameter must be
%               free: with every parameter fixed there is nothing to search,
%               and the run ends with status 7.
%   extra...    any further operands, passed unchanged to every evaluation.
%
%   Outputs (all real doubles):
%   cost       1x1, the best cost found.
%   x          nx1, the best point.
%   tangents   nx1, the cost tangents (first derivatives) at the best point.
%   curvature  nxn, the curvature matrix (second derivatives) at the best
%              point; element (i, j) equals element (j, i).
%   status     2x1: status(1) the exit status below, status(2) the validity
%              flag that the last cost evaluation returned.
%
%   Exit status, status(1):
%    0  normal exit: more states accepted than limit_acceptances, or more
%       generated than limit_generated
%    1  a parameter temperature fell below 1e-18
%    2  the cost temperature fell below 1e-18
%    3  the cost repeated: at maximum_cost_repeat reannealing points in a
%       row the last accepted cost lay within cost_precision of the best
%    4  too many invalid states: one state needed more than limit_invalid
%       attempts, or no value inside the bounds could be drawn for a
%       parameter
%    5  immediate exit: a cost function called vorlin('immediate exit')
%    7  invalid input: the options or the operands failed the check (for
%       example n = 0, a type other than -2, -1, 1, 2, a lower bound above
%       its upper bound, x0 outside the bounds, a NaN or infinite element
%       of x0, lower or upper, every parameter fixed, a negative limit, a
%       NaN or infinite real option named under OPTIONS); every violation
%       is printed on standard output and in the trace, for example
%         *** parameter_minimum[] is NaN or infinite *** index = 0
%         *** every parameter is fixed: parameter_minimum[] == parameter_maximum[] ***
%         *** Delta_X is NaN or infinite ***
%    8  invalid cost function: a cost that is NaN or of magnitude 1e18 or
%       more (infinities included), or a point outside the bounds
%    9  the cost function failed while derivatives were taken
%   -1  the minimiser could not obtain its working memory; this is reported
%       as the error "Error: calloc in qox () failed."
%   Every failure of the module itself ends the call with an error whose
%   message begins with "Error: " (a mistake in the call) or "Internal
%   Error: ". A trace file that cannot be opened is such an error, raised
%   before any cost evaluation:
%     Error: The trace file 'NAME' cannot be opened: REASON.
%   So is a run whose n-by-n curvature matrix cannot be allocated, raised
%   before anything is allocated:
%     Error: N parameters need a NxN curvature matrix (B bytes), which cannot be allocated.
%   A trace file that could not be written to its end (a full disk, for
%   example) leaves the results as they are; the run then gives the warning
%   vorlin:traceIncomplete, which names the file:
%     The trace file 'NAME' is incomplete: writing to it failed[: REASON].
%   REASON is given when the last flush or the close of the file failed.
%   A trace on STDOUT, or written through an enclosing run's file, is not
%   watched this way.
%   An error raised inside the cost function ends the minimize call with
%   that error, and an interrupt (Ctrl-C) abandons it; either way the module
%   stays usable and leaves no file open.
%
% COST FUNCTION
%   With test_in_cost_func 0 (the default), the module makes the acceptance
%   test itself and the cost function has the form
%       [cost, flag] = costname(x, extra1, ...)
%   With test_in_cost_func non-zero the cost function decides acceptance:
%       [cost, flag, accept] = costname(x, critical_cost, acceptance_flag, extra1, ...)
%   acceptance_flag is 0 when the point is a new candidate whose acceptance
%   is pending and 1 for every other evaluation (sampling, derivatives).
%   For a pending candidate, accept it (accept = 1) when cost <= critical_cost
%   to get the usual Metropolis rule; accept = 0 rejects it. Any other
%   value rejects it too, but the candidate then keeps its own cost, as
%   with use_rejected_cost non-zero.
%
%   The validity flag: a non-zero flag means the point is valid; 0 means it
%   is invalid (outside a feasible region) and another point is drawn. The
%   flag and accept outputs are truncated toward zero (0.5 is 0, invalid); a
%   NaN or out-of-range value becomes -2147483648, which is non-zero (a
%   valid flag; an accept that rejects).
%
%   Every output (cost, flag, accept) must be a real, full 1x1 number of
%   class double, logical or one of the integer classes (int8 ... uint64);
%   logical and integer values are read as the double of the same value.
%   Anything else ends the minimize call with an error naming the output:
%     Error: The cost function 'NAME' returned WHAT as output K.
%   where WHAT is "a complex value" (even with a zero imaginary part), "a
%   char array", "a sparse array", "an empty array", "a cell array", "a
%   struct", "a RxC array instead of a scalar", or "a value of class
%   'CLASS'" (single, function_handle, ...: single is refused because its
%   precision would silently coarsen the cost comparisons).
%
%   The cost function may call vorlin itself: 'set' and 'reset' act at once
%   on the running minimisation, 'immediate exit' as IMMEDIATE EXIT says; a
%   nested 'minimize' runs a whole minimisation of its own. Every
%   'minimize', a nested one too, restarts the one random source from
%   rand_seed, so an enclosing run goes on from what the nested run left.
%
% OPTIONS (name, default, meaning)
%   rand_seed                     696969  seed of the random source; every
%                                         minimisation starts from it and
%                                         leaves it advanced, so two runs in a
%                                         row differ; set it to repeat a run
%   test_in_cost_func             0       0: the module tests acceptance;
%                                         non-zero: the cost function does
%   use_rejected_cost             0       0: a valid candidate that the test
%                                         rejected reports the critical value
%                                         instead of its own cost; non-zero:
%                                         always its own cost
%   qox_out_file                  'qox.log'  trace file; 'STDOUT' (exactly)
%                                         writes to standard output
%   limit_acceptances             1000    stop once more states were accepted
%                                         (0: no limit)
%   limit_generated               99999   stop once more states were
%                                         generated (0: no limit)
%   limit_invalid                 1000    most attempts allowed for one state
%   accepted_to_generated_ratio   0.0001  reanneal when the recent ratio of
%                                         accepted to generated states falls
%                                         below this
%   cost_precision                1e-18   costs closer than this count as a
%                                         repeat
%   maximum_cost_repeat           5       repeats in a row that stop the run
%                                         (0: never)
%   number_cost_samples           5       k > 0: the initial cost temperature
%                                         is the mean |cost| of k random
%                                         states; k < -1: the standard
%                                         deviation of |k| states
%   temperature_ratio_scale       1e-05   enters every temperature scale
%   cost_parameter_scale_ratio    1       ratio of the cost temperature scale
%                                         to the parameter temperature scale
%   temperature_anneal_scale      100     enters every temperature scale
%   include_integer_parameters    0       1: integer parameters take part in
%                                         derivatives and reannealing
%   user_initial_parameters       0       1: start from x0 itself; 0: from a
%                                         random valid state around x0
%   sequential_parameters         -1      negative: draw every parameter for
%                                         each new state; s >= 0: one
%                                         parameter per state, cycling from s
%   initial_parameter_temperature 1       initial temperature of every
%                                         parameter
%   acceptance_frequency_modulus  100     reanneal after every this many
%                                         acceptances (0: never)
%   generated_frequency_modulus   10000   reanneal after every this many
%                                         generated states (0: never)
%   reanneal_cost                 1       0: leave the cost schedule alone;
%                                         1: at each reannealing lower the
%                                         initial cost temperature to the
%                                         scale of the current costs and
%                                         refit the schedule to them;
%                                         |r| >= 2: re-estimate the initial
%                                         cost temperature from |r| states
%                                         (r < -1 also resets the current
%                                         one); -1 is invalid
%   reanneal_parameters           1       1: take derivatives at each
%                                         reannealing and rescale the
%                                         parameter temperatures by them
%   delta_x                       0.001   relative finite-difference step of
%                                         the derivatives
%
%   The derivative steps are (1 + delta_x)*x(i), or (1 - delta_x)*x(i) when
%   that one lies past a bound; where the range of x(i) is narrower than
%   delta_x*|x(i)|, both lie outside it, and 'minimize' still calls the cost
%   function there, so that its numbers and traces stay as they are.
%   vorlin_minimize never does: its annealing runs take such a point as
%   invalid without calling fun.
%
%   Integer options store their value truncated toward zero (2.9 gives 2,
%   -2.9 gives -2, 2147483647.5 gives 2147483647). 'set' refuses NaN, the
%   infinities and every value whose truncation lies outside the option's
%   type, with an error, and keeps the old value:
%     Error: The value of 'NAME' must be a number whose integer part lies in LOW .. HIGH.
%   The range is -2147483648 .. 2147483647 for the int options and
%   -9223372036854775808 .. 9223372036854775807 for rand_seed,
%   limit_acceptances, limit_generated and sequential_parameters. Real
%   options keep the value exactly, NaN and infinities included. A file
%   name of 80 characters or more is refused and the old name kept. Beyond
%   this the options are not checked by 'set': a minimisation checks them
%   when it starts and ends with status 7 if one is invalid. Among the real
%   options, NaN and +Inf are refused there for temperature_ratio_scale,
%   cost_parameter_scale_ratio, temperature_anneal_scale,
%   initial_parameter_temperature and delta_x (their results would blame
%   the draws or the cost function); they are allowed for
%   accepted_to_generated_ratio and cost_precision, where they only switch
%   the ratio trigger or the repeat test on or off for good.
%
%   Every seed draws numbers in [0, 1). A seed gives the same sequence as
%   its magnitude modulo 65536; -9223372036854775808, whose magnitude does
%   not fit, gives the sequence of 0.
%
% IMMEDIATE EXIT
%   vorlin('immediate exit'), called by the cost function, ends the run
%   with status 5 as soon as the current candidate of the annealing loop is
%   valid and has been judged, keeping the best state found (a candidate
%   that needs further attempts gets them first). It does not cut
%   short a batch of evaluations: a request made while the initial cost
%   temperature is sampled (number_cost_samples states) takes effect after
%   the first candidate of the loop; a request made while derivatives are
%   taken, or while the cost temperature is re-estimated from |reanneal_cost|
%   states, is dropped, and those evaluations run to their end. A large
%   number_cost_samples or reanneal_cost therefore runs that many
%   evaluations before a stop request can act. A request made outside a
%   run has no effect on the next run.
%
% TRACE FILE
%   Every minimisation writes a readable trace: its configuration, the
%   parameters, each new best cost, a state report at every reannealing and
%   an exit report. The first minimisation after the module is loaded
%   creates or truncates the file; later ones append to it, each beginning
%   its part with the line "number_qox_open = N". The first nested
%   minimisation (one started by a cost function) likewise creates or
%   truncates its file; from then on every later run, nested or not,
%   appends and begins its part with "recursive_qox_open = N" instead. A
%   nested run that names the same file as a run still under way writes
%   into that run's part and truncates nothing. With 'STDOUT' the trace
%   goes to the process's standard output.
%
% SEARCH RECORDS (internal)
%   The commands behind vorlin_minimize; their operands may change from one
%   version to the next, so call vorlin_minimize instead. Every evaluation
%   of a vorlin_minimize call goes through the call's record, which counts
%   it, judges it, keeps the best valid point and checks every limit of the
%   call before the next one.
%   id = vorlin('search open', fun, problem, limits) opens a record;
%   run = vorlin('search anneal', id, start) runs the engine once through
%   it; result = vorlin('search restarts', id, plan) makes the annealing
%   runs of vorlin_minimize's schedule through it one after the other, as
%   long as none needs the front end; [f, feasible, state] = vorlin('search evaluate', id, X) evaluates
%   fun at the columns of X through it (a limit that stops the call before
%   every column was evaluated raises the error vorlin:searchStop, which
%   says which limit it was); [tangents, hessian, state, skipped] =
%   vorlin('search derivatives', id, x, fx) takes the difference tangents
%   and Hessian at x through it (none when a stop ends it part-way, or
%   when what is left of the call cannot pay for its points: skipped says
%   why); state = vorlin('search state', id) and
%   state = vorlin('search close', id) report on it (close frees it);
%   vorlin('search discard', id) frees it if it exists. A record opened
%   with problem.constraints calls nonlcon after fun at every point;
%   vorlin('search constraints', id) gives its best feasible and least
%   infeasible points, vorlin('search take', id) the points since the last
%   take with their constraint values.
%
% EXAMPLE
%   types = [-1; -1; -1; 1];                 % three real, one integer
%   [cost, x, ~, ~, status] = vorlin('minimize', 'mycost', ...
%       [0.5; 0.5; 0.5; 2], [-1; -1; -1; -5], [1; 1; 1; 5], types);
%
% See the examples folder of the distribution for a complete script.
function varargout = vorlin(varargin)
  % Octave and MATLAB prefer the compiled module to this file when both lie
  % in one folder; this body only runs when the module is missing.
  error('vorlin:notBuilt', ...
        'vorlin: the compiled module vorlin.mex was not found next to this help file; build it first.');
end

% Tests of the installed module (pkg test vorlin). Each one writes its trace
% to a temporary file and restores the option defaults when it ends.

%!function [cost, flag] = vorlin_test_bowl(x)
%!  cost = sum((x - 0.25) .^ 2);
%!  flag = 1;
%!endfunction

%!function [cost, flag] = vorlin_test_invalid_half(x)
%!  cost = sum((x - 0.25) .^ 2);
%!  flag = double(x(1) <= 0.5);
%!endfunction

%!function trace = vorlin_test_start()
%!  trace = [tempname() '.log'];
%!  vorlin('reset');
%!  vorlin('set', 'qox_out_file', trace);
%!endfunction

%!function vorlin_test_end(trace)
%!  vorlin('reset');
%!  if exist(trace, 'file')
%!    delete(trace);
%!  end
%!endfunction

%!assert (exist ('vorlin'), 3)

%!test
%! % A mixed real and integer problem: the result lies in the box, the
%! % integer parameter stays whole, and the best cost is the cost there.
%! trace = vorlin_test_start();
%! unwind_protect
%!   vorlin('set', 'limit_generated', 2000);
%!   [cost, x, tangents, curvature, status] = vorlin('minimize', 'vorlin_test_bowl', ...
%!       [0.9; -0.6; 2], [-1; -1; -3], [1; 1; 3], [-1; -1; 1]);
%!   assert (any (status(1) == [0 1 2 3]));
%!   assert (status(2), 1);
%!   assert (all (x >= [-1; -1; -3] & x <= [1; 1; 3]));
%!   assert (x(3), round (x(3)));
%!   assert (cost, vorlin_test_bowl(x));
%!   assert (cost < 0.1);
%!   assert (size (tangents), [3 1]);
%!   assert (curvature, curvature');
%!   assert (exist (trace, 'file'), 2);
%! unwind_protect_cleanup
%!   vorlin_test_end(trace);
%! end_unwind_protect

%!test
%! % The same seed gives the same run, bit for bit.
%! trace = vorlin_test_start();
%! unwind_protect
%!   vorlin('set', 'limit_generated', 500);
%!   results = cell(2, 1);
%!   for k = 1:2
%!     vorlin('set', 'rand_seed', 4711);
%!     [c, x, t, h, s] = vorlin('minimize', 'vorlin_test_bowl', [0.5; 0.5], [-1; -1], [1; 1], [-1; -1]);
%!     results{k} = {c, x, t, h, s};
%!   end
%!   assert (isequal (results{1}, results{2}));
%! unwind_protect_cleanup
%!   vorlin_test_end(trace);
%! end_unwind_protect

%!test
%! % Invalid points are redrawn: the best point keeps x(1) <= 0.5.
%! trace = vorlin_test_start();
%! unwind_protect
%!   vorlin('set', 'limit_generated', 500);
%!   [cost, x] = vorlin('minimize', 'vorlin_test_invalid_half', [0; 0], [-1; -1], [1; 1], [-1; -1]);
%!   assert (x(1) <= 0.5);
%! unwind_protect_cleanup
%!   vorlin_test_end(trace);
%! end_unwind_protect

%!test
%! % set shows and changes an option; reset restores the default.
%! trace = vorlin_test_start();
%! unwind_protect
%!   default_text = evalc ('vorlin (''set'', ''limit_generated'')');
%!   vorlin('set', 'limit_generated', 123);
%!   assert (evalc ('vorlin (''set'', ''limit_generated'')'), sprintf ('  limit_generated = 123\n'));
%!   vorlin('reset');
%!   assert (evalc ('vorlin (''set'', ''limit_generated'')'), default_text);
%! unwind_protect_cleanup
%!   vorlin_test_end(trace);
%! end_unwind_protect

%!test
%! % Input that fails the check ends the run with status 7, and the engine
%! % says why on the standard output and in the trace. It writes that line
%! % with the C library, past evalc, so the run is made in an Octave of its
%! % own whose output is kept here: it would stand among the results of the
%! % test run otherwise.
%! folder = tempname();
%! mkdir(folder);
%! unwind_protect
%!   octave = 'octave-cli';
%!   for candidate = {fullfile(OCTAVE_HOME(), 'bin', 'octave-cli'), fullfile(OCTAVE_HOME(), 'bin', 'octave-cli.exe')}
%!     if exist(candidate{1}, 'file') == 2
%!       octave = candidate{1};
%!       break;
%!     end
%!   end
%!   script = fullfile(folder, 'refused_run.m');
%!   fid = fopen(script, 'w');
%!   fprintf(fid, "addpath('%s');\n", fileparts(which('vorlin')));
%!   fprintf(fid, "vorlin('reset');\nvorlin('set', 'qox_out_file', 'refused.log');\n");
%!   fprintf(fid, "[~, ~, ~, ~, status] = vorlin('minimize', @(x) deal(sum((x - 0.25) .^ 2), 1), [2; 0], [-1; -1], [1; 1], [-1; -1]);\n");
%!   fprintf(fid, "printf('STATUS %%d\\n', status(1));\n");
%!   fclose(fid);
%!   [code, output] = system(sprintf('cd "%s" && "%s" --no-gui --norc --no-history --quiet refused_run.m 2>&1', folder, octave));
%!   assert (code == 0, '%s', output);
%!   assert (! isempty (strfind (output, 'STATUS 7')), '%s', output);
%!   line = '*** parameter_initial[] > parameter_maximum[] *** index = 0';
%!   assert (! isempty (strfind (output, line)), '%s', output);
%!   assert (! isempty (strfind (fileread (fullfile (folder, 'refused.log')), line)));
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir(false, 'local');
%!   rmdir(folder, 's');
%! end_unwind_protect

%!error <Error: > vorlin ('no such command')
%!error <Error: > vorlin ('minimize', 'vorlin_test_bowl', [0; 0], [-1; -1], [1; 1])
