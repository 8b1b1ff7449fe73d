% rand_seed is the one seed of the module's random source: every
% minimisation restarts the source from it and leaves it advanced, so two
% runs in a row differ, and storing a seed again repeats a run bit for bit.

x0 = [0.9; -0.6; 0.3];
lower = [-1; -1; -1];
upper = [1; 1; 1];
types = [-1; -1; 1];
run_once = @() nthargout(1:5, @vorlin, "minimize", "bowl_cost", x0, lower, upper, types);

first = run_once();
seed_after_first = evalc("vorlin('set', 'rand_seed')");
expect_true(! strcmp(seed_after_first, "  rand_seed = 696969\n"), "the first run left the seed at 696969");
second = run_once();
expect_true(! isequal(first{2}, second{2}), "two runs in a row found the same point");

% The second run started from the seed the first one left.
stored_seed = sscanf(seed_after_first, "  rand_seed = %ld");
vorlin("set", "rand_seed", stored_seed);
expect_equal(run_once(), second, "a run from the seed the first run left");

% The default seed repeats the first run of the loaded module; seeds s,
% -s and s modulo 65536 give the same random numbers.
for seed = [696969, -696969, mod(696969, 65536)]
  vorlin("set", "rand_seed", seed);
  expect_equal(run_once(), first, sprintf("a run from seed %d", seed));
end

% "reset" brings back the default seed.
vorlin("set", "rand_seed", 12345);
vorlin("reset");
expect_equal(run_once(), first, "the first run after reset");

% The same seed in a fresh process gives the same run, bit for bit.
[status, output] = run_fresh_octave({
  "[c, x, t, k, s] = vorlin('minimize', 'bowl_cost', [0.9; -0.6; 0.3], [-1; -1; -1], [1; 1; 1], [-1; -1; 1]);"
  "hex = cellstr(num2hex([c; x; t; k(:); s]));"
  "printf('RESULT %s\\n', hex{:});"});
expect_equal(status, 0, "the exit status of the fresh process");
lines = regexp(output, "RESULT (\\w+)", "tokens");
fresh = cellfun(@(token) token{1}, lines, "UniformOutput", false);
expect_equal(fresh(:), cellstr(num2hex([first{1}; first{2}; first{3}; first{4}(:); first{5}])), ...
             "the run of a fresh process, in hexadecimal");
