% BQ_COUNTER_START  Arms the counting cost bq_cost for one run of problem p.
%
%   bq_counter_start(p, budget, round_integers, stop_at_budget)
%
% round_integers  round the integer variables inside the cost (for solvers
%                 that know only real variables)
% stop_at_budget  raise the error bq:budget at the first evaluation past the
%                 budget (for solvers that cannot be capped otherwise)
%
% The run's record is read back with bq_counter_result.
function bq_counter_start(p, budget, round_integers, stop_at_budget)
  bq_cost([], 'start', p, budget, round_integers && !isempty(p.intvars), stop_at_budget);
end
