function result = standin_search(index, seed, setup)
  % STANDIN_SEARCH  One short search of rippled_cost with the raw module,
  % from a given seed, in the form a multi-start driver calls:
  % result = standin_search(index, seed, setup). Every module option it
  % relies on is set here, since worker processes keep what earlier calls
  % left. The trace goes to a temporary file, removed afterwards.
  %   setup.fail_start   start index whose search raises an error
  %   setup.crash_start  start index whose process kills itself
  %   setup.pause        seconds to wait before the search
  if nargin < 3
    setup = struct();
  end
  if isfield(setup, "fail_start") && any(index == setup.fail_start)
    error("standin:costFailed", "the cost function failed at start %d", index);
  end
  if isfield(setup, "crash_start") && any(index == setup.crash_start)
    kill(getpid(), 9);
  end
  if isfield(setup, "pause")
    pause(setup.pause);
  end
  trace = [tempname() ".log"];
  remove_trace = onCleanup(@() delete_if_present(trace));
  vorlin("reset");
  vorlin("set", "rand_seed", seed);
  vorlin("set", "qox_out_file", trace);
  vorlin("set", "limit_generated", 300);
  [cost, x, ~, ~, status] = vorlin("minimize", "rippled_cost", [0.7; -0.6; 0.5], [-2; -2; -2], [2; 2; 2], [-1; -1; -1]);
  result = struct("x", x, "fval", cost, "status", status(1));
end

function delete_if_present(file)
  if exist(file, "file")
    delete(file);
  end
end
