function varargout = short_varargout_cost(x)
  % SHORT_VARARGOUT_COST  A cost function that declares a variable number
  % of outputs but hands back only the cost: the host then leaves the
  % validity flag output empty.
  varargout{1} = sum(x .^ 2);
end
