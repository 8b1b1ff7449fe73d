function [cost, flag] = counting_two_squares(x)
  % COUNTING_TWO_SQUARES  TWO_SQUARES that counts its calls, to find how
  % many evaluations one raw run makes.
  global TWO_SQUARES_CALLS
  TWO_SQUARES_CALLS = TWO_SQUARES_CALLS + 1;
  [cost, flag] = two_squares(x);
end
