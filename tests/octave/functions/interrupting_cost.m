function [cost, flag] = interrupting_cost(x)
  % INTERRUPTING_COST  BOWL_COST that sends the process an interrupt
  % (SIGINT, as Ctrl-C does) at its call number INTERRUPTING.at.
  global INTERRUPTING
  INTERRUPTING.calls += 1;
  if INTERRUPTING.calls == INTERRUPTING.at
    kill(getpid(), 2);
  end
  [cost, flag] = bowl_cost(x);
end
