function cost = single_output_cost(x)
  % SINGLE_OUTPUT_COST  A cost function that wrongly returns one output.
  cost = sum(x .^ 2);
end
