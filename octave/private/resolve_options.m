function opts = resolve_options (options, n, caller)
  % RESOLVE_OPTIONS  The options of one run: OPTIONS (a struct from
  % vorlin_options or a plain struct with the same field names in any
  % capitals, or []) checked and completed with the defaults for N variables.
  persistent defaults
  if (isempty (defaults))
    table = user_option_table ();
    defaults = cell2struct (table(:, 2), table(:, 1), 1);
  end
  opts = defaults;
  opts.MaxFunctionEvaluations = 3000 * max (n, 1);
  if (isempty (options) && ! isstruct (options))
    return;
  end
  if (! (isstruct (options) && isscalar (options)))
    error ('vorlin:badOptions', '%s: options must be a struct (see vorlin_options).', caller);
  end
  given = fieldnames (options);
  for k = 1:numel (given)
    value = options.(given{k});
    if (isempty (value) && ! isstruct (value) && isfield (defaults, given{k}))
      continue;  % an option left at its default, under its own name
    end
    name = canonical_option_name (given{k}, caller);
    value = check_option_value (name, value, caller);
    if (! isempty (value) || isstruct (value))
      opts.(name) = value;
    end
  end
end
