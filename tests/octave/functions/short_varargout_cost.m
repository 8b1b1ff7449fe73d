function varargout = short_varargout_cost(x, varargin)
  % SHORT_VARARGOUT_COST  A cost function that takes any inputs and declares
  % a variable number of outputs, but hands back only the first
  % SHORT_VARARGOUT_COUNT of them (cost, flag, decision): the host then
  % leaves the others undefined.
  global SHORT_VARARGOUT_COUNT
  values = {sum(x .^ 2), 1, 1};
  varargout = values(1:SHORT_VARARGOUT_COUNT);
end
