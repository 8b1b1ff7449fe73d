function [cost, flag, accept] = typed_output_cost(x, varargin)
  % TYPED_OUTPUT_COST  The bowl of bowl_cost, with one output replaced:
  % TYPED_OUTPUT.slot (1 cost, 2 flag, 3 accept) becomes
  % TYPED_OUTPUT.make(value), where value is what that output would be.
  global TYPED_OUTPUT
  cost = sum((x - 0.25) .^ 2);
  flag = 1;
  accept = 1;
  if nargin >= 3
    accept = double(cost <= varargin{1});
  end
  switch TYPED_OUTPUT.slot
    case 1
      cost = TYPED_OUTPUT.make(cost);
    case 2
      flag = TYPED_OUTPUT.make(flag);
    case 3
      accept = TYPED_OUTPUT.make(accept);
  end
end
