% The record's 'search derivatives' against the front end's former array
% statements (reference_difference_derivatives, through 'search evaluate'
% on a record of its own): the same points in the same order, the same
% tangents and Hessian bit for bit and the same state of the record, on a
% table of cases; a stop of the call part-way; the three reasons it takes
% no point; and the operands it refuses.

global RECORDED

% a bowl whose third call asks the call to stop
function f = stopping_at_third(x)
  global CALLS
  CALLS = CALLS + 1;
  if CALLS == 3
    vorlin("immediate exit");
  end
  f = sum(x .^ 2);
end

function [box, limits] = record_operands(lb, ub, types)
  box = struct("lb", lb, "ub", ub, "types", types, "outputs", 1, "asRow", false, "errorsAsInvalid", false);
  limits = struct("maxEvaluations", Inf, "maxTime", Inf, "elapsed", 0, "objectiveLimit", -Inf, "progress", [], ...
                  "progressEvery", 0, "progressAtBest", false);
end

function same = same_bits(a, b)
  same = isequal(size(a), size(b)) && isequal(num2hex(a(:)), num2hex(b(:)));
end

% A quadratic with a kink and a hole: invalid (Inf) where 0.9 < x(1) < 1, so
% that points next to that edge give NaN entries.
function f = patched_quadratic(X, A, g)
  f = 0.5 * sum(X .* (A * X), 1) + g' * X + 0.1 * sum(abs(X), 1);
  f(X(1, :) > 0.9 & X(1, :) < 1) = Inf;
end

%        lb                    ub                   types              x
cases = {[-1; -1],             [1; 1],              [-1; -1],          [0.5; -0.25]            % central
         [0; -1],              [1; 1],              [-1; -1],          [1e-6; 1 - 1e-7]        % forward, backward
         [-1; -3; 0; 0.25; -2], [1; 3; 1; 0.25; 0.5], [-1; 1; -1; -1; -1], [-0; 2; 1e-5; 0.25; 0.5 - 1e-5]
         [-2; 0],              [2; 0],              [-1; -1],          [-0; 0]                 % fixed, signed zero
         [-5],                 [5],                 [-1],              [3e3 / 1e3]             % one variable
         [-4; -4; -4],         [4; 4; 4],           [1; 1; -1],        [1; -2; 0]              % one real of three
         [-3; -3],             [3; 3],              [1; 1],            [1; 2]                  % all integer: no point
         [0; 0; 0],            [1; 1e-12; 1],       [-1; -1; -1],      [0.89999; 0; 1]         % a tiny range; the hole
         [-1e6; 1],            [1e6; 1 + 2 ^ -40],  [-1; -1],          [123456.789; 1 + 2 ^ -41]};
saw_invalid = false;
for c = 1:rows(cases)
  [lb, ub, types, x] = cases{c, :};
  n = numel(lb);
  A = 2 * eye(n) + 0.5 * ones(n);
  g = (1:n)' / 7;
  cost = @(X) patched_quadratic(X, A, g);
  fx = cost(x);
  [box, limits] = record_operands(lb, ub, types);
  problem = struct("n", n, "lb", lb, "ub", ub, "types", types);

  reference = vorlin("search open", @(v) recorded_cost(v, cost), box, limits);
  RECORDED = [];
  want = reference_difference_derivatives(@(X) vorlin("search evaluate", reference, X), x, fx, problem, true);
  want_points = RECORDED;
  want_state = vorlin("search close", reference);
  active = types < 0 & ub > lb;
  saw_invalid = saw_invalid || any(any(isnan(want.hessian(active, active))));

  id = vorlin("search open", @(v) recorded_cost(v, cost), box, limits);
  RECORDED = [];
  [tangents, hessian, state, skipped] = vorlin("search derivatives", id, x, fx);
  vorlin("search discard", id);

  expect_true(same_bits(RECORDED, want_points), ...
              "case %d: the points, in order: %s", c, mat2str(RECORDED, 17));
  expect_true(same_bits(tangents, want.tangents), "case %d: tangents %s, want %s", c, mat2str(tangents', 17), ...
              mat2str(want.tangents', 17));
  expect_true(same_bits(hessian, want.hessian), "case %d: hessian %s, want %s", c, mat2str(hessian, 17), ...
              mat2str(want.hessian, 17));
  expect_true(isempty(skipped) && ischar(skipped), "case %d: nothing skipped", c);
  expect_true(state.evaluations == want.count && state.evaluations == 2 * sum(types < 0 & ub > lb) ^ 2, ...
              "case %d: %d evaluations", c, state.evaluations);
  expect_true(same_bits(state.x, want_state.x) && same_bits(state.fval, want_state.fval) && ...
              same_bits(state.history, want_state.history), "case %d: the record's best point and history", c);
end
expect_true(saw_invalid, "a case gives NaN entries from invalid points");

% A stop part-way (the objective limit, reached by the first point, which
% is lower than x) leaves tangents and hessian []; the evaluations made are
% in the record, and a later call takes no point: the call is stopped.
[box, limits] = record_operands([-1; -1], [1; 1], [-1; -1]);
bowl = @(v) sum(v .^ 2);
id = vorlin("search open", bowl, box, setfield(limits, "objectiveLimit", 0.5 - 1e-6));
[tangents, hessian, state, skipped] = vorlin("search derivatives", id, [0.5; 0.5], 0.5);
expect_true(isempty(tangents) && isempty(hessian) && isempty(skipped), "stopped part-way: no derivatives");
expect_true(state.evaluations == 1 && strcmp(state.stop, "ObjectiveLimit") && state.fval < 0.5, ...
            "stopped after the first point: %d evaluations, stop '%s'", state.evaluations, state.stop);
[tangents, hessian, state, skipped] = vorlin("search derivatives", id, [0.5; 0.5], 0.5);
expect_true(isempty(tangents) && isempty(hessian) && strcmp(skipped, "stop") && state.evaluations == 1, ...
            "a stopped call takes no point: skipped '%s'", skipped);
vorlin("search discard", id);

% A stop request of fun at its third point: the batch ends there.
global CALLS
CALLS = 0;
id = vorlin("search open", @stopping_at_third, box, limits);
[tangents, hessian, state] = vorlin("search derivatives", id, [0.5; 0.5], 0.5);
expect_true(isempty(tangents) && isempty(hessian) && state.evaluations == 3 && strcmp(state.stop, "immediateExit"), ...
            "a stop request of fun: %d evaluations, stop '%s'", state.evaluations, state.stop);
vorlin("search discard", id);

% Too few evaluations left, or too little time at the call's pace: nothing
% is evaluated, and state is the one the decision was taken on.
id = vorlin("search open", bowl, box, setfield(limits, "maxEvaluations", 8));
vorlin("search evaluate", id, [0; 0]);
[tangents, hessian, state, skipped] = vorlin("search derivatives", id, [0.5; 0.5], 0.5);
expect_true(isempty(tangents) && isempty(hessian) && strcmp(skipped, "evaluations") && ...
            state.evaluations == 1 && state.evaluationsLeft == 7, "7 of the 8 evaluations left: skipped '%s'", skipped);
vorlin("search discard", id);
id = vorlin("search open", bowl, box, setfield(setfield(limits, "maxTime", 1000), "elapsed", 990));
vorlin("search evaluate", id, [0; 0]);
[tangents, hessian, state, skipped] = vorlin("search derivatives", id, [0.5; 0.5], 0.5);
expect_true(isempty(tangents) && strcmp(skipped, "time") && state.evaluations == 1 && ...
            8 * state.elapsed / state.evaluations > state.timeLeft, "too little time: skipped '%s'", skipped);
vorlin("search discard", id);

% The operands it refuses, each named.
id = vorlin("search open", bowl, box, limits);
refused = {{id},                                "it expects the record id, x and fx."
           {id, [0.5; 0.5]},                     "it expects the record id, x and fx."
           {id + 1, [0.5; 0.5], 0.5},            sprintf("there is no search record %d.", id + 1)
           {"1", [0.5; 0.5], 0.5},               "the record id must be a real double scalar."
           {id, [0.5, 0.5], 0.5},                "x must be a real double column of 2 finite values inside the box."
           {id, [0.5; 0.5; 0.5], 0.5},           "x must be a real double column of 2 finite values inside the box."
           {id, single([0.5; 0.5]), 0.5},        "x must be a real double column of 2 finite values inside the box."
           {id, [NaN; 0.5], 0.5},                "x must be a real double column of 2 finite values inside the box."
           {id, [1.5; 0.5], 0.5},                "x must be a real double column of 2 finite values inside the box."
           {id, sparse([0.5; 0.5]), 0.5},        "x must be a real double column of 2 finite values inside the box."
           {id, [0.5; 0.5], NaN},                "fx must be a finite real double scalar."
           {id, [0.5; 0.5], [1 2]},              "fx must be a finite real double scalar."
           {id, [0.5; 0.5], "1"},                "fx must be a finite real double scalar."};
for k = 1:rows(refused)
  operands = refused{k, 1};
  expect_vorlin_error(@() vorlin("search derivatives", operands{:}), ["Error: 'search derivatives': " refused{k, 2}]);
end
state = vorlin("search close", id);
expect_true(state.evaluations == 0, "nothing evaluated by a refused call");
