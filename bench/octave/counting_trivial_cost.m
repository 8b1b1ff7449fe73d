function [cost, flag] = counting_trivial_cost(x)
  % COUNTING_TRIVIAL_COST  TRIVIAL_COST that counts its calls, to find how
  % many evaluations one minimisation makes.
  global TRIVIAL_CALLS
  TRIVIAL_CALLS += 1;
  [cost, flag] = trivial_cost(x);
end
