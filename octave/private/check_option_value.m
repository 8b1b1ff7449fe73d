function value = check_option_value (name, value, caller)
  % CHECK_OPTION_VALUE  Checks the value of one option (canonical NAME) and
  % returns it in its standard form; [] always stands for the default.
  % Numbers of any real numeric class (single, the integer classes, sparse)
  % become full doubles; a logical is a number only where true and false
  % are the values (Polish, UseParallel).
  if (isempty (value) && ~isstruct (value))
    value = [];
    return;
  end
  switch (name)
    case 'Display'
      if (ischar (value) && any (strcmp (value, {'off', 'final', 'iter', 'notify'})))
        return;  % already in its standard form
      end
      value = one_of (name, value, {'off', 'none', 'final', 'notify', 'iter', 'final-detailed', ...
                                    'notify-detailed', 'iter-detailed'}, caller);
      value = regexprep (value, '-detailed$', '');
      if (strcmp (value, 'none'))
        value = 'off';
      end
    case 'Hessian'
      if (ischar (value) && any (strcmp (value, {'auto', 'on', 'off'})))
        return;
      end
      value = one_of (name, value, {'auto', 'on', 'off'}, caller);
    case 'DisplayInterval'
      value = whole_number (name, value, caller, 'a whole number of evaluations, 1 or more', 1, false);
    case 'MaxFunctionEvaluations'
      if (isa (value, 'double') && isscalar (value) && isreal (value) && ~issparse (value) ...
          && value >= 1 && (value <= 9007199254740992 && value == fix (value) || value == Inf))
        return;  % a whole number of evaluations that can be counted, or no limit
      end
      value = evaluation_cap (value, caller);
    case 'FunctionTolerance'
      value = real_number (name, value, caller, 'a finite number, 0 or more');
      if (~(value >= 0 && isfinite (value)))
        bad (name, caller, 'a finite number, 0 or more');
      end
    case 'ConstraintTolerance'
      value = real_number (name, value, caller, 'a finite number, 0 or more');
      if (~(value >= 0 && isfinite (value)))
        bad (name, caller, 'a finite number, 0 or more');
      end
    case 'NonlinearConstraints'
      value = constraint_function (value, caller);
    case 'MaxStallRuns'
      value = whole_number (name, value, caller, 'a whole number of runs, 1 or more, or Inf', 1, true);
    case {'Polish', 'UseParallel'}
      if (ischar (value) && strcmp (name, 'Polish'))
        value = strcmp (one_of (name, value, {'on', 'off'}, caller), 'on');
      elseif ((islogical (value) || isnumeric (value)) && isscalar (value) && isreal (value) ...
              && (value == 0 || value == 1))
        value = logical (full (value));
      elseif (strcmp (name, 'Polish'))
        bad (name, caller, 'true or false (or ''on'' or ''off'')');
      else
        bad (name, caller, 'true or false');
      end
    case {'MaxTime', 'ClusterTimeout'}
      value = real_number (name, value, caller, 'a positive number of seconds (Inf: no limit)');
      if (~(value > 0))
        bad (name, caller, 'a positive number of seconds (Inf: no limit)');
      end
    case 'ObjectiveLimit'
      value = real_number (name, value, caller, 'a real number (-Inf: no limit)');
    case 'Seed'
      if (isa (value, 'double') && isscalar (value) && isreal (value) && ~issparse (value) ...
          && abs (value) < 9007199254740992 && value == fix (value))
        return;
      end
      value = real_number (name, value, caller, 'a whole number of magnitude below 2^53');
      if (~isfinite (value) || value ~= fix (value) || abs (value) >= 2^53)
        bad (name, caller, 'a whole number of magnitude below 2^53');
      end
    case 'IntegerVariables'
      if (~(isnumeric (value) && isreal (value) && isvector (value)))
        bad (name, caller, 'a vector of distinct variable indices (whole numbers from 1)');
      end
      value = full (double (value(:)'));
      if (any (~isfinite (value)) || any (value < 1) || any (value ~= fix (value)) ...
          || numel (unique (value)) ~= numel (value))
        bad (name, caller, 'a vector of distinct variable indices (whole numbers from 1)');
      end
    case {'OutputFcn', 'PlotFcn'}
      value = user_functions (name, value, caller);
    case 'TraceFile'
      if (~(ischar (value) && isrow (value)))
        bad (name, caller, 'a file name (a character string)');
      end
      if (any (value < ' ') || any (value == 127))
        error ('vorlin:badOptionValue', ['%s: option TraceFile holds a control character (code %d); a file ', ...
                                         'name cannot.'], caller, double (value(find (value < ' ' | value == 127, 1))));
      end
      if (numel (value) > 79)
        error ('vorlin:traceFileTooLong', ...
               '%s: option TraceFile: the name has %d characters; at most 79 are allowed.', caller, numel (value));
      end
    case 'Starts'
      value = whole_number (name, value, caller, 'a whole number from 1 to 65536', 1, false);
      if (value > 65536)
        bad (name, caller, 'a whole number from 1 to 65536');
      end
    case 'Workers'
      value = whole_number (name, value, caller, 'a whole number of processes, 1 or more', 1, false);
    case 'Cluster'
      if (~isa (value, 'pconnections'))
        bad (name, caller, 'a connections object of pconnect (the parallel package)');
      end
    case 'FunctionOutputs'
      if (ischar (value))
        value = one_of (name, value, {'auto'}, caller);
      else
        value = real_number (name, value, caller, '''auto'', 1 (cost only) or 2 ([cost, valid])');
        if (value ~= 1 && value ~= 2)
          bad (name, caller, '''auto'', 1 (cost only) or 2 ([cost, valid])');
        end
      end
    case 'FunctionErrors'
      value = one_of (name, value, {'error', 'invalid'}, caller);
    case 'Engine'
      value = check_engine_struct (value, caller);
  end
end

function f = constraint_function (value, caller)
  % a handle or a function name, to be called as [c, ceq] = nonlcon(x)
  f = value;
  if (ischar (value))
    f = named_function (value);
    if (isempty (f))
      error ('vorlin:badOptionValue', ['%s: option NonlinearConstraints: ''%s'' is not the name of a function ', ...
                                       'on the path; give a function handle or a function name.'], ...
             caller, printable (value));
    end
  elseif (~isa (value, 'function_handle'))
    bad ('NonlinearConstraints', caller, 'a function handle or a function name, [c, ceq] = nonlcon(x)');
  end
  try
    inputs = nargin (f);
    outputs = nargout (f);
  catch
    return;  % a built-in says nothing
  end
  if (inputs == 0)
    error ('vorlin:badOptionValue', ['%s: option NonlinearConstraints (%s) takes no input; it is called as ', ...
                                     '[c, ceq] = nonlcon(x).'], caller, func2str (f));
  end
  if (outputs >= 0 && outputs < 2)
    error ('vorlin:badOptionValue', ['%s: option NonlinearConstraints (%s) declares %d output(s); it must ', ...
                                     'return two, [c, ceq] (ceq = [] when there are no equalities).'], ...
           caller, func2str (f), outputs);
  end
end

function value = one_of (name, value, choices, caller)
  if (~(ischar (value) && isrow (value)) || ~any (strcmpi (value, choices)))
    bad (name, caller, ['one of ', strjoin(strcat ('''', choices, ''''), ', ')]);
  end
  value = lower (value);
end

function value = real_number (name, value, caller, expected)
  % the one rule for numbers: a real numeric scalar of any class, not NaN,
  % as a full double
  if (~(isnumeric (value) && isreal (value) && isscalar (value)))
    bad (name, caller, expected);
  end
  value = full (double (value));
  if (isnan (value))
    bad (name, caller, expected);
  end
end

function value = whole_number (name, value, caller, expected, lowest, infinite)
  value = real_number (name, value, caller, expected);
  if (value < lowest || (isinf (value) && ~infinite) || (isfinite (value) && value ~= fix (value)))
    bad (name, caller, expected);
  end
end

function value = evaluation_cap (value, caller)
  % a whole number that evaluations can be counted up to exactly (2^53),
  % Inf for no limit, or optimset's form 'k*numberOfVariables'
  expected = 'a whole number from 1 to 2^53 (9007199254740992), Inf for no limit, or ''k*numberOfVariables''';
  if (ischar (value) && isrow (value))
    k = str2double (regexprep (lower (value), '^\s*(\d+)\s*\*\s*numberofvariables\s*$', '$1', 'once'));
    if (isempty (regexp (lower (value), '^\s*\d+\s*\*\s*numberofvariables\s*$', 'once')) || k < 1 || k > 2^53)
      bad ('MaxFunctionEvaluations', caller, expected);
    end
    value = sprintf ('%d*numberOfVariables', k);
    return;
  end
  value = whole_number ('MaxFunctionEvaluations', value, caller, expected, 1, true);
  if (isfinite (value) && value > 2^53)
    bad ('MaxFunctionEvaluations', caller, expected);
  end
end

function value = user_functions (name, value, caller)
  % handles or function names, alone or in a cell, as a row cell of
  % handles; each must take the three inputs (x, optimValues, state)
  if (~iscell (value))
    value = {value};
  end
  value = reshape (value, 1, []);
  for k = 1:numel (value)
    f = value{k};
    if (ischar (f))
      handle = named_function (f);
      if (isempty (handle))
        error ('vorlin:badOptionValue', ['%s: option %s: ''%s'' is not the name of a function on the path; ', ...
                                         'give a function handle or a function name (never an expression).'], ...
               caller, name, printable (f));
      end
      value{k} = handle;
    elseif (~isa (f, 'function_handle'))
      bad (name, caller, 'a function handle, a function name, or a cell of them');
    end
    try
      inputs = nargin (value{k});
    catch
      error ('vorlin:badOptionValue', ['%s: option %s: %s is a built-in function, which cannot be called as ', ...
                                       'stop = f(x, optimValues, state).'], caller, name, func2str (value{k}));
    end
    if (any (inputs == [0, 1, 2]) || inputs > 3 || inputs < -4)
      error ('vorlin:badOptionValue', ['%s: option %s: %s takes %s; it is called as ', ...
                                       'stop = f(x, optimValues, state).'], ...
             caller, name, func2str (value{k}), input_count (inputs));
    end
  end
end

function text = input_count (inputs)
  if (inputs < 0)
    text = sprintf ('%d inputs and more', -inputs - 1);
  elseif (inputs == 1)
    text = '1 input';
  else
    text = sprintf ('%d inputs', inputs);
  end
end

function text = printable (text)
  % a string shown in a message: on one line, and not too long
  text = regexprep (text(:)', '[\x00-\x1f]', '?');
  if (numel (text) > 60)
    text = [text(1:57), '...'];
  end
end

function bad (name, caller, expected)
  error ('vorlin:badOptionValue', '%s: option %s must be %s.', caller, name, expected);
end

function engine = check_engine_struct (engine, caller)
  if (~(isstruct (engine) && isscalar (engine)))
    bad ('Engine', caller, 'a scalar struct of engine options');
  end
  table = engine_option_table ();
  names = table(:, 1);
  given = fieldnames (engine);
  for k = 1:numel (given)
    field = given{k};
    row = find (strcmp (field, names), 1);
    if (isempty (row))
      switch (field)
        case 'rand_seed'
          hint = ' Use the option Seed.';
        case 'qox_out_file'
          hint = ' Use the option TraceFile.';
        case 'test_in_cost_func'
          hint = ' vorlin_minimize decides acceptance itself; use vorlin(''minimize'', ...) for that form.';
        otherwise
          hint = nearest_name (field, names);
      end
      error ('vorlin:unknownEngineOption', '%s: Engine.%s is not an engine option.%s', caller, field, hint);
    end
    v = engine.(field);
    if (~(isnumeric (v) && isreal (v) && isscalar (v)) || ~isfinite (v))
      error ('vorlin:badOptionValue', '%s: Engine.%s must be a finite real number (a numeric scalar).', caller, field);
    end
    v = full (double (v));
    if (strcmp (table{row, 2}, 'integer') && (v ~= fix (v) || abs (v) > 2^31 - 1))
      error ('vorlin:badOptionValue', '%s: Engine.%s must be a whole number (of magnitude below 2^31).', ...
             caller, field);
    end
    engine.(field) = v;
  end
end
