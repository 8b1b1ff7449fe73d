% BQ_COST  The counting cost function of every run: evaluates the armed
% problem, counts the evaluation and records the best valid value seen
% within the budget and when the success threshold was first reached.
% Evaluations past the budget are answered but not recorded.
%
%   [y, valid] = bq_cost(x)      an invalid point gets the penalty value
%                                and valid = false
%
% Armed and read through bq_counter_start and bq_counter_result, which call
% it with a second operand. The state lives in persistent variables: they
% cost far less per call than global ones.
function [y, valid] = bq_cost(x, command, varargin)
  persistent f feasible intvars budget target stop penalty count best hit history
  if nargin > 1
    switch command
      case 'start'
        [p, budget, round_integers, stop] = varargin{:};
        f = p.f;
        feasible = p.feasible;
        intvars = [];
        if round_integers
          intvars = p.intvars;
        end
        target = p.fmin + 1e-4 * (1 + abs(p.fmin));
        penalty = bq_penalty();
        count = 0;
        best = Inf;
        hit = 0;
        history = zeros(0, 2);
        y = [];
      case 'result'
        y = struct('count', count, 'hit', hit, 'history', history, 'budget', budget);
    end
    return;
  end
  x = x(:);
  if !isempty(intvars)
    x(intvars) = round(x(intvars));
  end
  count = count + 1;
  if count > budget && stop
    error('bq:budget', 'evaluation budget spent');
  end
  valid = isempty(feasible) || feasible(x);
  if valid
    y = f(x);
  else
    y = penalty;
  end
  if y < best && valid && count <= budget
    best = y;
    history(end+1, :) = [count, y];
    if hit == 0 && y <= target
      hit = count;
    end
  end
end
