function [status, output] = run_fresh_octave(commands)
  % RUN_FRESH_OCTAVE  Run COMMANDS (a cell array of lines of Octave code) in
  % a new octave-cli process in the current folder, with the module and the
  % test functions on the path. Returns the exit status and everything the
  % process wrote to its standard output and standard error.
  persistent run_number
  if isempty(run_number)
    run_number = 0;
  end
  run_number += 1;
  script = sprintf("fresh_run_%d.m", run_number);
  fid = fopen(script, "w");
  fprintf(fid, "addpath('%s');\n", getenv("VORLIN_TEST_DIR"));
  fprintf(fid, "addpath('%s');\n", fullfile(getenv("VORLIN_TEST_DIR"), "functions"));
  fprintf(fid, "addpath('%s');\n", getenv("VORLIN_MODULE_DIR"));
  fprintf(fid, "%s\n", commands{:});
  fclose(fid);
  command = sprintf("'%s' --no-gui --norc --no-history --quiet --eval \"source('%s');\" 2>&1", ...
                    getenv("VORLIN_OCTAVE_CLI"), script);
  [status, output] = system(command);
end
