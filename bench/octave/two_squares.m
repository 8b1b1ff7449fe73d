function [cost, flag] = two_squares(x)
  % TWO_SQUARES  The front-end bench's cost, x(1)^2 + x(2)^2, as a named
  % function with the raw command's two outputs.
  cost = x(1) * x(1) + x(2) * x(2);
  flag = 1;
end
