% BQ_RAW_COST  bq_cost in the form the raw module calls: [cost, flag].
function [cost, flag] = bq_raw_cost(x)
  [cost, valid] = bq_cost(x);
  flag = double(valid);
end
