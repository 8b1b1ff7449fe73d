function cost = optional_scale_cost(x, scale)
  % OPTIONAL_SCALE_COST  A bowl whose second input is optional, as many
  % users write them: scale defaults to 1 when fun is called as fun(x).
  if nargin < 2
    scale = 1;
  end
  cost = scale * sum((x(:) - 0.25) .^ 2);
end
