function varargout = constraint_layer (command, varargin)
  % CONSTRAINT_LAYER  fun and the option NonlinearConstraints joined into
  % the one function that a constrained call's record evaluates: it returns
  % [searchCost, feasible], the record's form for constrained searches
  % (problem outputs 3 of vorlin('search open', ...)). fun and nonlcon are
  % each called once per point, and the pair counts as one evaluation.
  %
  %   id = constraint_layer ('open', setup)
  %   [cost, feasible] = constraint_layer (x, id)     (the record calls this)
  %   layer = constraint_layer ('state', id)
  %   points = constraint_layer ('take', id)
  %   constraint_layer ('close', id)
  %
  % setup has the fields fun, outputs (1: cost, 2: [cost, valid], 0: asked
  % at the first evaluation), nonlcon, tol (ConstraintTolerance), n and
  % caller. A point is feasible when valid is true, the cost is finite,
  % every c <= tol and every |ceq| <= tol. Its search cost is then the cost
  % itself, so that the record's best point and fval are the best feasible
  % point and its cost. An infeasible point gets the cost plus a penalty on
  % its total violation sum(max(c, 0)) + sum(|ceq|), weighed by 1 + |f| for
  % the first comparable cost f seen; a point that fun marks invalid
  % or whose cost is not finite gets NaN, which the record takes as invalid.
  %
  % 'state' gives the layer: the sizes of c and ceq, the best feasible point
  % (bestX, bestF, bestViolation: the record's best point, by the same
  % rule) and the least infeasible one (leastX, leastF, leastViolation: the
  % smallest max(max(c), max(|ceq|)) among points with a finite cost, the
  % lower cost among equal ones). 'take' gives the points evaluated since
  % the last 'take' (at most the latest 4*(n+1)+16): x (n-by-k), f (1-by-k),
  % c, ceq (a column per point), violation and feasible, for the
  % constrained polish, which needs the constraint values themselves.
  %
  % The checks of nonlcon's outputs (numeric, real, no NaN, the same sizes
  % at every point) raise vorlin:badConstraints, which ends the call
  % whatever FunctionErrors says. An error inside fun or nonlcon reaches
  % the caller as it was raised.
  persistent layers
  if (~iscell (layers))
    layers = {};
  end
  if (~ischar (command))
    % an evaluation, written out here: a call of a subfunction costs as
    % much as several statements
    x = command;
    id = varargin{1};
    layer = layers{id};
    valid = true;
    if (layer.outputs == 2)
      [f, valid] = layer.fun (x);
    elseif (layer.outputs == 1)
      f = layer.fun (x);
    else
      [f, valid, layer.outputs] = first_call (layer.fun, x);
    end
    % the usual outputs are told in one statement each; the record refuses
    % any other cost or valid with its own message
    if (~(isa (f, 'double') && isscalar (f) && isreal (f)) && ~plain_scalar (f) ...
        || ~(islogical (valid) && isscalar (valid)) && ~plain_scalar (valid))
      cost = f;
      feasible = valid;
      layers{id} = layer;
      return;
    end
    try
      [c, ceq] = layer.nonlcon (x);
    catch err
      if (asks_too_many (err))
        error ('vorlin:badConstraints', ['%s: option NonlinearConstraints (%s) gave fewer than two outputs; ', ...
                                         'it must return [c, ceq] (ceq = [] when there are no equalities).'], ...
               layer.caller, func2str (layer.nonlcon));
      end
      rethrow (err);
    end
    if (isempty (layer.sizes))
      layer = first_sizes (layer, c, ceq, x);
    end
    if (~(isa (c, 'double') && isreal (c) && numel (c) == layer.sizes(1) && ~any (isnan (c))))
      c = checked (c, 'c', layer, x);
    end
    if (~isempty (ceq) || layer.sizes(2) > 0)
      ceq = checked (ceq, 'ceq', layer, x);
      cv = [c(:); ceq];
      total = sum (max (c, 0)) + sum (abs (ceq));
      worst = max ([0; c(:); abs(ceq)]);
    else
      cv = c(:);
      total = sum (max (c, 0));
      worst = max ([0; cv]);
    end
    f = double (f);
    if (~islogical (valid))
      valid = valid ~= 0 && ~isnan (valid);    % as the record reads it
    end
    usable = valid && abs (f) < 1e18;
    feasible = usable && worst <= layer.tol;
    if (~usable)
      cost = NaN;
    elseif (feasible)
      cost = f;
      if (isnan (layer.bestF) || f < layer.bestF)
        layer.bestF = f;
        layer.bestX = x(:);
        layer.bestViolation = worst;
      end
    else
      if (isnan (layer.weight))
        % the scale of the first comparable cost seen
        layer.weight = 1 + abs (f);
      end
      cost = f + layer.weight * total;
    end
    if (usable && (worst < layer.leastViolation || worst == layer.leastViolation && f < layer.leastF))
      layer.leastViolation = worst;
      layer.leastF = f;
      layer.leastX = x(:);
    end
    slot = layer.next;
    layer.bx(:, slot) = x(:);
    layer.bf(slot) = f;
    layer.bcv(:, slot) = cv;
    layer.bfeasible(slot) = feasible;
    layer.next = mod (slot, layer.keep) + 1;
    layer.fresh = layer.fresh + 1;
    layers{id} = layer;
    varargout = {cost, feasible};
    return;
  end
  switch (command)
    case 'open'
      setup = varargin{1};
      id = find (cellfun ('isempty', layers), 1);
      if (isempty (id))
        id = numel (layers) + 1;
      end
      keep = 4 * (setup.n + 1) + 16;
      layers{id} = struct ('fun', setup.fun, 'outputs', setup.outputs, 'nonlcon', setup.nonlcon, ...
                           'tol', setup.tol, 'caller', setup.caller, 'sizes', [], 'weight', NaN, ...
                           'bestX', [], 'bestF', NaN, 'bestViolation', NaN, ...
                           'leastX', [], 'leastF', NaN, 'leastViolation', Inf, ...
                           'keep', keep, 'next', 1, 'fresh', 0, 'bx', zeros (setup.n, keep), ...
                           'bf', zeros (1, keep), 'bcv', [], 'bfeasible', false (1, keep));
      varargout{1} = id;
    case 'state'
      varargout{1} = layers{varargin{1}};
    case 'take'
      id = varargin{1};
      layer = layers{id};
      k = min (layer.fresh, layer.keep);
      slots = mod ((layer.next - k : layer.next - 1) - 1, layer.keep) + 1;
      nc = 0;
      if (~isempty (layer.sizes))
        nc = layer.sizes(1);
      end
      cv = zeros (0, k);
      if (~isempty (layer.bcv))
        cv = layer.bcv(:, slots);
      end
      points = struct ('x', layer.bx(:, slots), 'f', layer.bf(slots), 'c', cv(1:nc, :), ...
                       'ceq', cv(nc + 1:end, :), 'feasible', layer.bfeasible(slots));
      points.violation = violation_of (points.c, points.ceq);
      layers{id}.fresh = 0;
      varargout{1} = points;
    case 'close'
      if (varargin{1} <= numel (layers))
        layers{varargin{1}} = [];
      end
    otherwise
      error ('vorlin:internal', 'constraint_layer: unknown command ''%s''.', command);
  end

end

function yes = plain_scalar (v)
  yes = (isnumeric (v) || islogical (v)) && isscalar (v) && isreal (v) && ~issparse (v);
end

function [f, valid, outputs] = first_call (fun, x)
  % fun asked for [cost, valid] once; a fun with one output is called again
  % for the cost alone, and from then on
  outputs = 2;
  try
    [f, valid] = fun (x);
  catch err
    if (~asks_too_many (err))
      rethrow (err);
    end
    outputs = 1;
    f = fun (x);
    valid = true;
  end
end

function yes = asks_too_many (err)
  % the error of a call that asks a function for more outputs than it gives
  yes = any (strcmp (err.identifier, {'MATLAB:TooManyOutputs', 'MATLAB:maxlhs', 'MATLAB:unassignedOutputs'})) ...
        || ~isempty (regexp (err.message, ['(undefined in return list|called with too many outputs|', ...
                                            'invalid number of output arguments)'], 'once'));
end

function layer = first_sizes (layer, c, ceq, x)
  c = shape_checked (c, 'c', layer, x);
  ceq = shape_checked (ceq, 'ceq', layer, x);
  layer.sizes = [numel(c), numel(ceq)];
  layer.bcv = zeros (numel (c) + numel (ceq), layer.keep);
end

function v = shape_checked (v, name, layer, x)
  if (~(isnumeric (v) || islogical (v)))
    error ('vorlin:badConstraints', ['%s: option NonlinearConstraints: %s at x = %s is a %s; [c, ceq] = ', ...
                                     'nonlcon(x) must return numeric c and ceq ([] for none).'], ...
           layer.caller, name, shown_point (x), class (v));
  end
  if (~isempty (v) && ~isvector (v))
    error ('vorlin:badConstraints', ['%s: option NonlinearConstraints: %s at x = %s is a %s matrix; c and ', ...
                                     'ceq must be vectors ([] for none).'], layer.caller, name, shown_point (x), ...
           strjoin (arrayfun (@num2str, size (v), 'UniformOutput', false), 'x'));
  end
end

function v = checked (v, name, layer, x)
  % a column of doubles: real, no NaN, the size of the first point's
  if (~(isa (v, 'double') && isreal (v) && ~issparse (v)))
    shape_checked (v, name, layer, x);
    if (~isreal (v))
      error ('vorlin:badConstraints', ['%s: option NonlinearConstraints: %s at x = %s is complex; c and ', ...
                                       'ceq must be real.'], layer.caller, name, shown_point (x));
    end
    v = full (double (v));
  end
  v = v(:);
  expected = layer.sizes(1 + strcmp (name, 'ceq'));
  if (numel (v) ~= expected)
    error ('vorlin:badConstraints', ['%s: option NonlinearConstraints: %s has %d elements at x = %s and had ', ...
                                     '%d at the first point; their number must not change.'], ...
           layer.caller, name, numel (v), shown_point (x), expected);
  end
  if (any (isnan (v)))
    error ('vorlin:badConstraints', ['%s: option NonlinearConstraints: %s(%d) is NaN at x = %s; c and ceq ', ...
                                     'must be numbers (Inf in c marks a point far outside).'], ...
           layer.caller, name, find (isnan (v), 1), shown_point (x));
  end
end

function v = violation_of (c, ceq)
  v = max ([zeros(1, size (c, 2)); c; abs(ceq)], [], 1);
end

function text = shown_point (x)
  text = mat2str (x(:)', 5);
  if (numel (text) > 60)
    text = [text(1:57), '...'];
  end
end
