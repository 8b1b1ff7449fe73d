function [fun, outputs, undecided] = resolve_fun (fun, caller, stated)
  % RESOLVE_FUN  FUN as a function handle, and the number of its outputs
  % that the run asks for: 2 (cost and validity) or 1 (cost only). STATED
  % is the option FunctionOutputs: 1 or 2 is taken as it is; 'auto' (the
  % default) tells it from fun itself, without calling it:
  %   - a named function (a handle to it, or its name), a subfunction or a
  %     nested function: 2 when it declares two or more outputs, 1 when it
  %     declares one;
  %   - an anonymous function whose body is one call g(...) returns what g
  %     returns: g is looked up as a function handle in the closure's
  %     workspace (and followed), or as a function on the path; an
  %     anonymous function whose body is anything else (an expression, or
  %     indexing into data or into its argument) gives one value: 1;
  %   - a built-in (alone or as g) is taken as cost only: 1.
  % Where this cannot tell (a function with varargout and fewer than two
  % named outputs, or g not visible here, such as a local function of the
  % file that made the closure), OUTPUTS is 1 and UNDECIDED is true: the
  % call's record then asks fun itself at its first evaluation (problem
  % outputs 0 of vorlin('search open', ...)). A fun that cannot
  % be called as fun(x) is refused (vorlin:badFun): no input, more than one
  % input without varargin, or no output.
  %
  %   [fun, outputs, undecided] = resolve_fun (fun, caller, stated)
  %
  % The text of the last closure whose body is no single call is kept: its
  % inputs and its one value follow from the text alone, whatever it
  % captures, and a caller that calls again and again passes the same one.
  persistent expression_text
  if (nargin < 3 || isempty (stated))
    stated = 'auto';
  end
  if (ischar (fun))
    name = fun;
    fun = named_function (name);
    if (isempty (fun))
      if (isrow (name) && ~isempty (regexp (name, '^[A-Za-z]\w*$', 'once')))
        error ('vorlin:badFun', '%s: fun: no function named ''%s'' is on the path.', caller, name);
      end
      error ('vorlin:badFun', ['%s: fun is a string that is not a function name; give a function handle ', ...
                               '(such as @(x) ...) or the name of a function.'], caller);
    end
  elseif (~isa (fun, 'function_handle'))
    error ('vorlin:badFun', '%s: fun must be a function handle or the name of a function; it is a %s.', ...
           caller, class (fun));
  end
  text = func2str (fun);
  if (strcmp (text, expression_text))
    undecided = false;
    outputs = 1;
    if (isnumeric (stated))
      outputs = stated;
    end
    return;
  end
  % fun must be callable as fun(x)
  try
    inputs = nargin (fun);
  catch
    inputs = 1;  % a built-in says nothing
  end
  if (inputs == 0)
    error ('vorlin:badFun', '%s: fun (%s) takes no input; it is called as fun(x).', caller, shown (fun));
  end
  % A named function may take further inputs that it treats as optional
  % (nargin < 2); only a closure's parameters are all x's to fill.
  if ((inputs >= 2 || inputs <= -3) && is_anonymous (fun))
    count = abs (inputs) - (inputs < 0);
    error ('vorlin:badFun', ['%s: fun (%s) takes %d inputs, but it is called with x alone, as fun(x); ', ...
                             'give the others through a closure, such as @(x) mycost(x, data).'], ...
           caller, shown (fun), count);
  end
  undecided = false;
  if (isnumeric (stated))
    outputs = stated;
    return;
  end
  [outputs, undecided, by_text] = told_outputs (fun, caller, 0);
  if (by_text)
    expression_text = text;
  end
end

function yes = is_anonymous (f)
  try
    info = functions (f);
    yes = strcmp (info.type, 'anonymous');
  catch
    yes = false;
  end
end

function [outputs, undecided, by_text] = told_outputs (f, caller, depth)
  % BY_TEXT: the answer follows from the text of the closure F alone
  outputs = 1;
  undecided = false;
  by_text = false;
  try
    info = functions (f);
  catch
    info = struct ('type', '');
  end
  if (~strcmp (info.type, 'anonymous'))
    [outputs, undecided] = declared_outputs (f, caller);
    return;
  end
  [name, parameters] = single_call (info.function);
  if (isempty (name) || any (strcmp (name, parameters)))
    by_text = true;
    return;  % an expression, or indexing into the argument: one value
  end
  workspace = struct ();
  if (isfield (info, 'workspace') && ~isempty (info.workspace) && isstruct (info.workspace{1}))
    workspace = info.workspace{1};
  end
  if (isfield (workspace, name))
    inner = workspace.(name);
    if (isa (inner, 'function_handle') && depth < 16)
      [outputs, undecided] = told_outputs (inner, caller, depth + 1);
    end
    return;  % otherwise indexing into captured data
  end
  kind = exist (name);
  if (kind == 5)
    return;  % a built-in: cost only
  end
  if (any (kind == [2, 3, 103]))
    [outputs, undecided] = declared_outputs (name, caller);
  else
    undecided = true;  % not visible here (a local function of the closure's file)
  end
end

function [outputs, undecided] = declared_outputs (f, caller)
  % F a handle or a function name
  outputs = 1;
  undecided = false;
  try
    declared = nargout (f);
  catch
    undecided = ischar (f);  % a name that is no function here; a handle to a built-in: cost only
    return;
  end
  if (declared == 0)
    if (ischar (f))
      f = str2func (f);
    end
    error ('vorlin:badFun', '%s: fun (%s) returns no output; it must return the cost, or [cost, valid].', ...
           caller, shown (f));
  end
  if (declared >= 2 || declared <= -3)
    outputs = 2;  % two named outputs (and perhaps varargout)
  elseif (declared < 0)
    undecided = true;  % varargout: what it returns is seen only when it is called
  end
end

function [name, parameters] = single_call (text)
  % the function called by an anonymous function whose body is one call
  % name(...) and nothing else ('' otherwise), and its parameter names
  % (the answer for the last text is kept: a caller that calls again and
  % again passes the same function)
  persistent last
  if (~isempty (last) && strcmp (text, last.text))
    name = last.name;
    parameters = last.parameters;
    return;
  end
  name = '';
  parameters = {};
  parts = regexp (text, '^@\s*\(([^)]*)\)\s*(([A-Za-z]\w*)\s*\(.*\))\s*$', 'tokens', 'once');
  if (numel (parts) >= 3)
    body = parts{2};
    first = find (body == '(', 1);
    if (closing_paren (body, first) == numel (body))
      name = parts{3};
      parameters = regexp (parts{1}, '[A-Za-z]\w*', 'match');
    end
  end
  last = struct ('text', text, 'name', name, 'parameters', {parameters});
end

function k = closing_paren (text, open)
  % the position of the parenthesis that closes the one at OPEN, with
  % quoted text passed over; 0 when there is none
  if (~any (text == '''' | text == '"'))
    depth = cumsum ((text == '(') - (text == ')'));
    k = find (depth(open:end) == 0, 1) + open - 1;
    if (isempty (k))
      k = 0;
    end
    return;
  end
  depth = 0;
  k = open;
  while (k <= numel (text))
    c = text(k);
    if (c == '(')
      depth = depth + 1;
    elseif (c == ')')
      depth = depth - 1;
      if (depth == 0)
        return;
      end
    elseif (c == '"' || (c == '''' && ~is_transpose (text, k)))
      k = string_end (text, k);
    end
    k = k + 1;
  end
  k = 0;
end

function transpose = is_transpose (text, k)
  % a quote right after a name, a number, a closing bracket, a dot or
  % another transpose is the transpose operator, not the start of a string
  transpose = k > 1 && ~isempty (regexp (text(k - 1), '[\w)\]}.'']', 'once'));
end

function k = string_end (text, k)
  quote = text(k);
  k = k + 1;
  while (k <= numel (text))
    if (quote == '"' && text(k) == '\')
      k = k + 2;
      continue;
    end
    if (text(k) == quote)
      if (k < numel (text) && text(k + 1) == quote)
        k = k + 2;  % a doubled quote stands for itself
        continue;
      end
      return;
    end
    k = k + 1;
  end
end

function text = shown (f)
  text = func2str (f);
  if (numel (text) > 60)
    text = [text(1:57), '...'];
  end
end
