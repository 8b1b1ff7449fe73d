function [cost, flag] = millisecond_cost(x)
  % MILLISECOND_COST  A rippled bowl that takes about 1 ms per evaluation:
  % it waits on the clock, as a costly simulation would keep a core busy.
  clock = tic();
  while toc(clock) < 1e-3
  end
  cost = sum(x .^ 2 + 1 - cos(6 * pi * x));
  flag = 1;
end
