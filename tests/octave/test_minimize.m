% "minimize": the five outputs, the extra operands, the parameter types,
% fixed parameters and the engine's refusal of an empty problem.

x0 = [0.9; -0.8; 0.7; 3];
lower = [-1; -1; -1; -5];
upper = [1; 1; 1; 5];
types = [-1; -1; -1; 1];

% No extra operands.
[cost, x, tangents, curvature, status] = vorlin("minimize", "bowl_cost", x0, lower, upper, types);
expect_equal(size(cost), [1 1], "size of the best cost");
expect_equal(size(x), [4 1], "size of the best point");
expect_equal(size(tangents), [4 1], "size of the tangents");
expect_equal(size(curvature), [4 4], "size of the curvature");
expect_equal(size(status), [2 1], "size of the status");
expect_true(any(status(1) == [0 1 2 3]), "a minimisation of a bowl ended with status %d", status(1));
expect_equal(status(2), 1, "the last validity flag");
expect_equal(cost, bowl_cost(x), "the best cost is the cost at the best point");
expect_true(all(x >= lower & x <= upper), "the best point lies inside the bounds");
expect_equal(x(4), round(x(4)), "the integer parameter is a whole number");
% The lowest point with a whole fourth component is 0.0625, at x(4) = 0.
expect_true(cost < 0.0625 + 0.01, "the best cost %g is near the lowest point 0.0625", cost);
expect_equal(curvature, curvature', "the curvature matrix is symmetric");

% Fewer outputs than five are fine.
only_cost = vorlin("minimize", "bowl_cost", x0, lower, upper, types);
expect_equal(size(only_cost), [1 1], "a call with one output");
vorlin("minimize", "bowl_cost", x0, lower, upper, types);

% Two extra operands reach every evaluation unchanged.
centre = [0.5; -0.5];
[cost, x, ~, ~, status] = vorlin("minimize", "shifted_bowl_cost", [0; 0], [-1; -1], [1; 1], [-1; -1], centre, 3);
expect_true(any(status(1) == [0 1 2 3]), "a run with two extra operands ended with status %d", status(1));
expect_equal(cost, shifted_bowl_cost(x, centre, 3), "the best cost with two extra operands");
expect_true(norm(x - centre) < 0.2, "the best point %s lies near the centre of the extra operand", mat2str(x', 4));
expect_equal(centre, [0.5; -0.5], "the extra operand is unchanged");

% Types are truncated toward zero: 1.7 is an integer parameter, -1.5 a real
% one; 0.9 becomes 0, which the engine's check refuses (status 7).
[~, x, ~, ~, status] = vorlin("minimize", "bowl_cost", [2; 0.3], [-4; -1], [4; 1], [1.7; -1.5]);
expect_true(status(1) != 7, "types 1.7 and -1.5 were refused");
expect_equal(x(1), round(x(1)), "type 1.7 gives an integer parameter");
global COUNTING_COST_CALLS COUNTING_COST_NARGIN
COUNTING_COST_CALLS = 0;
COUNTING_COST_NARGIN = [];
[cost, x, ~, ~, status] = vorlin("minimize", "counting_cost", [0.3; 0.3], [0; 0], [1; 1], [0.9; -1]);
expect_equal(status(1), 7, "type 0.9 (truncated to 0) ends the run as invalid input");
expect_equal(COUNTING_COST_CALLS, 0, "evaluations of a refused run");
expect_equal([cost; x], [0; 0; 0], "a refused run hands back cost 0 and a zero point");

% A fixed parameter (equal bounds) keeps its value.
[~, x, ~, ~, status] = vorlin("minimize", "bowl_cost", [0.6; 0.1; 0.9], [0; 0.1; 0], [1; 0.1; 1], [-1; -1; -1]);
expect_true(any(status(1) == [0 1 2 3]), "a run with a fixed parameter ended with status %d", status(1));
expect_equal(x(2), 0.1, "the fixed parameter");

% An empty problem passes the module's shape checks and is refused by the
% engine's input check: exit status 7, and the cost function never runs.
COUNTING_COST_CALLS = 0;
[cost, x, tangents, curvature, status] = vorlin("minimize", "counting_cost", zeros(0, 1), zeros(0, 1), zeros(0, 1), zeros(0, 1));
expect_equal(status(1), 7, "the exit status of an empty problem");
expect_equal(COUNTING_COST_CALLS, 0, "evaluations of an empty problem");
expect_equal(size(x), [0 1], "the best point of an empty problem");
expect_equal(size(curvature), [0 0], "the curvature of an empty problem");

% The module is still fully usable after all of this.
[~, ~, ~, ~, status] = vorlin("minimize", "bowl_cost", x0, lower, upper, types);
expect_true(any(status(1) == [0 1 2 3]), "the last run ended with status %d", status(1));

% A run writes nothing to the process's output beyond its trace file; an
% invalid input is reported there too, one line per violation.
[status, output] = run_fresh_octave({
  "vorlin('minimize', 'bowl_cost', [0.9; -0.6], [-1; -1], [1; 1], [-1; -1]);"
  "disp('END');"});
expect_equal(status, 0, "the exit status of a process running one minimisation");
expect_equal(output, "END\n", "the output of a process running one minimisation");
[status, output] = run_fresh_octave({
  "vorlin('minimize', 'bowl_cost', [0.9; -0.6], [1; -1], [-1; 1], [-1; 5]);"
  "disp('END');"});
expect_equal(status, 0, "the exit status of a process running an invalid minimisation");
expect_true(! isempty(strfind(output, "*** parameter_minimum[] > parameter_maximum[] *** index = 0")), ...
            "the output does not report the crossed bounds: %s", output);
expect_true(! isempty(strfind(output, "*** parameter_type[] != -2 && parameter_type[] != 2 && parameter_type[] != -1 && parameter_type[] != 1 *** index = 1")), ...
            "the output does not report the invalid type: %s", output);
expect_true(strcmp(output(end - 3:end), "END\n"), "the process did not go on after the invalid run: %s", output);
