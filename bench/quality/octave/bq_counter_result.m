% BQ_COUNTER_RESULT  The record of the run armed by bq_counter_start, read
% at budget B (at most the armed budget): best valid value within the first
% B evaluations, evaluations used (at most B), the evaluation at which the
% success threshold was first reached (0: never within B).
%
%   [best, used, hit] = bq_counter_result(B)
function [best, used, hit] = bq_counter_result(B)
  r = bq_cost([], 'result');
  if nargin < 1
    B = r.budget;
  end
  used = min(r.count, B);
  k = find(r.history(:, 1) <= B, 1, 'last');
  if isempty(k)
    best = Inf;
  else
    best = r.history(k, 2);
  end
  hit = r.hit;
  if hit > B
    hit = 0;
  end
end
