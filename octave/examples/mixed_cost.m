function [cost, flag] = mixed_cost(x)
  % MIXED_COST  Cost of the example: three real parameters and one integer
  % one. The third parameter sits in a ripple with a local minimum near
  % every whole number, the lowest at 0; the whole lowest point is
  % x = [1; -0.5; 0; 3] with cost 0. Every point is valid (flag 1).
  cost = (x(1) - 1)^2 + (x(2) + 0.5)^2 ...
         + x(3)^2 + 3 * (1 - cos(2 * pi * x(3))) ...
         + (x(4) - 3)^2;
  flag = 1;
end
