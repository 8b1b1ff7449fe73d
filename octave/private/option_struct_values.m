function [names, values] = option_struct_values (options, own, caller)
  % OPTION_STRUCT_VALUES  The options that the scalar struct OPTIONS sets:
  % canonical NAMES and checked VALUES, in the order of its fields. A field
  % may be an option in any capitals or an older name (MaxFunEvals, ...);
  % [] stands for the default. The fields of optimset or optimoptions that
  % vorlin does not have are passed over: [] and switches that are off in
  % silence, the others named in one warning vorlin:ignoredOption, unless
  % they cannot be honoured (an error). Two fields that set one option to
  % different values are an error. OWN is a struct with a field for each
  % option, for the quick test of the usual case.
  %
  %   [names, values] = option_struct_values (options, own, caller)
  given = fieldnames (options);
  values = struct2cell (options);
  % Options left at [] under their own name (most of what vorlin_options
  % returns) are passed over in one step, since every statement here costs
  % about as much as a cheap evaluation.
  own_name = isfield (own, given);
  listed = find (~(cellfun ('isempty', values) & cellfun ('isclass', values, 'double') & own_name));
  values = values(listed);
  if (all (own_name))
    % Every field is an option under its own name (a struct from
    % vorlin_options): no field can repeat another's option, and none is
    % foreign.
    keep = true (numel (listed), 1);
    for k = 1:numel (listed)
      % [] back: an option left at its default
      value = check_option_value (given{listed(k)}, values{k}, caller);
      keep(k) = ~isempty (value) || isstruct (value);
      values{k} = value;
    end
    names = given(listed(keep));
    values = values(keep);
    return;
  end
  names = cell (numel (listed), 1);
  keep = false (numel (listed), 1);
  ignored = {};
  for k = 1:numel (listed)
    field = given{listed(k)};
    value = values{k};
    if (isfield (own, field))
      name = field;
      if (isempty (value) && ~isstruct (value))
        continue;  % an option left at its default, under its own name
      end
    else
      [name, foreign] = canonical_option_name (field, caller);
      if (isempty (name))
        if (foreign_option_value (foreign, value, caller, true))
          ignored{end + 1} = sprintf ('\n  %s: %s.', field, foreign.text);
        end
        continue;
      end
    end
    value = check_option_value (name, value, caller);
    if (isempty (value) && ~isstruct (value))
      continue;
    end
    previous = find (keep & strcmp (name, names), 1);
    if (~isempty (previous) && ~isequal (values{previous}, value))
      error ('vorlin:conflictingOption', '%s: options %s and %s both set %s, to different values.', ...
             caller, given{listed(previous)}, field, name);
    end
    names{k} = name;
    values{k} = value;
    keep(k) = true;
  end
  names = names(keep);
  values = values(keep);
  if (~isempty (ignored))
    warning ('vorlin:ignoredOption', '%s: options that vorlin does not have were ignored:%s', caller, ...
             [ignored{:}]);
  end
end
