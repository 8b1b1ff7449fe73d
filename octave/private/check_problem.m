function problem = check_problem (x0, lb, ub, integer_variables, caller)
  % CHECK_PROBLEM  Checks x0 and the bounds and returns them as columns,
  % with the variable types for the engine (-1 real, 1 integer) and the
  % shape of x0 (x comes back, and fun is called, in that shape).
  n = numel (x0);
  shape = size (x0);
  % The usual case (real double vectors, finite, x0 inside lb <= ub) is
  % recognised in two statements; every statement costs about as much as a
  % cheap evaluation. Anything else takes the checks below, which name
  % the argument at fault.
  given = {x0, lb, ub};
  plain = n > 0 && all (cellfun ('isclass', given, 'double')) && all (cellfun ('isreal', given)) ...
          && ~issparse (x0) && ~issparse (lb) && ~issparse (ub) ...
          && isvector (x0) && isvector (lb) && isvector (ub) && numel (lb) == n && numel (ub) == n;
  if (plain)
    x0 = x0(:);
    lb = lb(:);
    ub = ub(:);
    % (lb <= x0 <= ub holds lb <= ub)
    plain = all (isfinite ([x0; lb; ub])) && all (lb <= x0 & x0 <= ub);
  end
  if (~plain)
    vector_argument ('x0', x0, caller);
    vector_argument ('lb', lb, caller);
    vector_argument ('ub', ub, caller);
    if (numel (lb) ~= n || numel (ub) ~= n)
      error ('vorlin:sizeMismatch', '%s: x0, lb and ub must have one length; they have %d, %d and %d elements.', ...
             caller, n, numel (lb), numel (ub));
    end
    x0 = double (x0(:));
    lb = double (lb(:));
    ub = double (ub(:));
    if (any (isnan (x0)) || any (isinf (x0)))
      error ('vorlin:badX0', '%s: x0(%d) is %g; x0 must be finite.', caller, first (~isfinite (x0)), ...
             x0(first (~isfinite (x0))));
    end
    bound_values ('lb', lb, caller);
    bound_values ('ub', ub, caller);
    if (any (lb > ub))
      k = first (lb > ub);
      error ('vorlin:lbAboveUb', '%s: lb(%d) = %g is above ub(%d) = %g.', caller, k, lb(k), k, ub(k));
    end
    outside = x0 < lb | x0 > ub;
    if (any (outside))
      k = first (outside);
      error ('vorlin:x0OutsideBounds', '%s: x0(%d) = %g lies outside [lb(%d), ub(%d)] = [%g, %g].', ...
             caller, k, x0(k), k, k, lb(k), ub(k));
    end
  end
  wide = isinf (ub - lb);
  if (any (wide))
    % the search measures every step against the width of the box
    k = first (wide);
    error ('vorlin:boxTooWide', ['%s: the box of variable %d, [%g, %g], is too wide: ub(%d) - lb(%d) ', ...
                                 'overflows. Give bounds whose difference is a finite number, or rescale x.'], ...
           caller, k, lb(k), ub(k), k, k);
  end
  types = -ones (n, 1);
  if (~isempty (integer_variables))
    if (any (integer_variables > n))
      error ('vorlin:badOptionValue', '%s: option IntegerVariables names variable %d; there are %d.', ...
             caller, max (integer_variables), n);
    end
    iv = integer_variables(:);
    whole_values ('lb', lb, iv, 'vorlin:nonIntegerBound', caller);
    whole_values ('ub', ub, iv, 'vorlin:nonIntegerBound', caller);
    whole_values ('x0', x0, iv, 'vorlin:nonIntegerX0', caller);
    types(iv) = 1;
  end
  problem = struct ('x0', x0, 'lb', lb, 'ub', ub, 'types', types, 'n', n, 'shape', shape, ...
                    'as_row', shape(1) == 1 && n > 1);
end

function bound_values (name, b, caller)
  if (any (isnan (b)))
    error ('vorlin:nanBound', '%s: %s(%d) is NaN; bounds must be numbers.', caller, name, first (isnan (b)));
  end
  if (any (isinf (b)))
    k = first (isinf (b));
    error ('vorlin:infiniteBound', '%s: %s(%d) is %g; bounds must be finite.', caller, name, k, b(k));
  end
end

function whole_values (name, v, iv, id, caller)
  bad = iv(v(iv) ~= fix (v(iv)));
  if (~isempty (bad))
    error (id, '%s: variable %d is an integer variable, but %s(%d) = %g is not a whole number.', ...
           caller, bad(1), name, bad(1), v(bad(1)));
  end
end

function vector_argument (name, v, caller)
  if (~isnumeric (v) || ~isreal (v) || issparse (v) || isempty (v) || ~isvector (v))
    if (isnumeric (v) && ~isreal (v))
      what = 'complex';
    elseif (isempty (v))
      what = 'empty';
    else
      what = sprintf ('a %s %s', strjoin (arrayfun (@num2str, size (v), 'UniformOutput', false), 'x'), class (v));
    end
    error ('vorlin:badArgument', '%s: %s must be a real row or column vector; it is %s.', caller, name, what);
  end
end

function k = first (mask)
  k = find (mask, 1);
end
