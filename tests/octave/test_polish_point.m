% The local search that polishes a point: the bounded quasi-Newton search
% over the real parameters, the +-1 search over the integer ones, and the
% engine settings fitted to a budget. These are private helpers of the
% front end; the test reaches them by their folder.

addpath(fullfile(getenv("VORLIN_TEST_DIR"), "..", "..", "octave", "private"));
global TALLY

valid_cost = @(g) @(x) flagged_cost(x, g);
rosen = @(x) sum(100 * (x(2:end) - x(1:end-1) .^ 2) .^ 2 + (1 - x(1:end-1)) .^ 2);
% two integers (1, 2) and two reals, coupled so that each move changes the
% best value of the others
mixed = @(x) (x(1) - 2.6) ^ 2 * 3 + (x(2) + 1.3) ^ 2 + (x(3) - 0.5 * x(1)) ^ 2 + 0.2 * (x(4) - sin(x(2))) ^ 2;
% "coupled": a move of the integer pays only once the real follows it
% an integer valley along z1 = z2: from (0, 0) every single +-1 move is worse
valley = @(z) 100 * (z(1) - z(2)) ^ 2 + (z(1) + z(2) - 6) ^ 2;
% "diagonal": three integers tied along z1 = z2 = z3; every move of one or
% two of them from (0, 0, 0) costs 1000, and the best point lies ten units
% out along the diagonal, where only the quadratic model's move leads
diagonal = @(z) 1000 * ((z(1) - z(2)) ^ 2 + (z(2) - z(3)) ^ 2) + (z(1) + z(2) + z(3) - 30.3) ^ 2;
% "diagonal+real": the same with a real parameter that must follow
diagonal_real = @(x) 1000 * ((x(1) - x(2)) ^ 2 + (x(2) - x(3)) ^ 2) + (x(1) + x(2) + x(3) + x(4) - 30.5) ^ 2 ...
                     + 10 * (x(4) - 0.3) ^ 2;

% invalid outside x(1) * x(2) >= 1 and x(1) <= cap: a cost that falls
% toward both edges has its optimum in their corner
edged = @(g, cap) @(x) flagged_cost(x, g, @(x) x(end - 1) * x(end) < 1 || x(end - 1) > cap, "invalid");
% the cap on x(2) is x(1) / 2 for the integer x(1): from x(1) = 4 the move
% to the best x(1) = 3 leaves the valid region unless both reals follow
capped = @(x) flagged_cost(x, @(x) 2 * x(1) + x(2) + 9 * x(3), @(x) x(2) * x(3) < 1 || x(2) > x(1) / 2, "invalid");

% name, cost, start, lower, upper, integer mask, budget, what the end must
% satisfy
cases = {
  "quadratic",   valid_cost(@(x) sum(((x - [0.3; -0.2; 0.7]) .* [1; 10; 100]) .^ 2)), ...
                 [0; 0; 0], -ones(3, 1), ones(3, 1), false(3, 1), 500, @(x, f) f < 1e-12
  "rosenbrock4", valid_cost(rosen), [-1.2; 1; -1.2; 1], -2 * ones(4, 1), 2 * ones(4, 1), false(4, 1), 3000, ...
                 @(x, f) f < 1e-8
  "on a bound",  valid_cost(@(x) sum((x - [2; -3]) .^ 2)), [0; 0], [-1; -1], [1; 1], false(2, 1), 200, ...
                 @(x, f) max(abs(x - [1; -1])) < 1e-9
  "one bound",   valid_cost(@(x) sum(((x - [2; 0.3; -0.2]) .* [1; 3; 7]) .^ 2)), [0; 0; 0], -ones(3, 1), ones(3, 1), ...
                 false(3, 1), 400, @(x, f) x(1) == 1 && max(abs(x(2:3) - [0.3; -0.2])) < 1e-7
  "mixed",       valid_cost(mixed), [0; 0; 0; 0], -5 * ones(4, 1), 6 * ones(4, 1), [true; true; false; false], 2000, ...
                 @(x, f) isequal(x(1:2), [3; -1]) && abs(f - mixed([3; -1; 1.5; sin(-1)])) < 1e-9
  "coupled",     valid_cost(@(x) 50 * (x(2) - x(1)) ^ 2 + (x(2) - 3.3) ^ 2), [0; 0], [-5; -5], [5; 5], ...
                 [true; false], 3000, @(x, f) x(1) == 3 && abs(x(2) - 153.3 / 51) < 1e-6
  "valley",      valid_cost(valley), [0; 0], [-10; -10], [10; 10], [true; true], 200, ...
                 @(x, f) isequal(x, [3; 3])
  "diagonal",    valid_cost(diagonal), [0; 0; 0], -20 * ones(3, 1), 20 * ones(3, 1), true(3, 1), 200, ...
                 @(x, f) isequal(x, [10; 10; 10])
  "diagonal+real", valid_cost(diagonal_real), [0; 0; 0; 0], -20 * ones(4, 1), 20 * ones(4, 1), ...
                 [true; true; true; false], 600, @(x, f) isequal(x(1:3), [10; 10; 10]) && abs(x(4) - 3.5 / 11) < 1e-6
  "edge corner", edged(@(x) x(1) + 2 * x(2), 1.2), [0.8; 2], [0.1; 0.1], [3; 3], false(2, 1), 600, ...
                 @(x, f) max(abs(x - [1.2; 1 / 1.2])) < 1e-5
  "edge move",   capped, [4; 2; 0.5], [1; 0.1; 0.1], [6; 4; 4], [true; false; false], 3000, ...
                 @(x, f) x(1) == 3 && abs(f - 13.5) < 1e-5
};
for k = 1:rows(cases)
  [name, fun, x0, lb, ub, isint, budget, good] = cases{k, :};
  TALLY = struct("calls", 0, "points", zeros(numel(x0), 0));
  f0 = fun(x0);
  [x, f, used, info] = polish_point(@(X) judged_columns(@(x) tally_cost(x, fun), X), x0, f0, lb, ub, isint, budget, 1e-12);
  expect_true(good(x, f), "%s: polish ended at %s with cost %g", name, mat2str(x', 6), f);
  expect_equal(used, TALLY.calls, [name ": the evaluations reported are those made"]);
  expect_true(used <= budget, "%s: %d evaluations for a budget of %d", name, used, budget);
  expect_equal(f, fun(x), [name ": the cost returned is the cost at the point returned"]);
  P = TALLY.points;
  expect_true(all(all(P >= lb & P <= ub)), "%s: every evaluated point lies inside the bounds", name);
  expect_true(all(all(P(isint, :) == round(P(isint, :)))), "%s: integer parameters stay whole numbers", name);
  % the best of all evaluations is what comes back
  costs = judged_columns(fun, P);
  expect_equal(f, min([costs, f0]), [name ": the best point evaluated is returned"]);
end

% The budget is a hard cap, whatever it is, and the point never gets worse.
for budget = [0, 1, 2, 3, 7, 25, 60]
  for k = [2, 4]
    [name, fun, x0, lb, ub, isint] = cases{k, 1:6};
    TALLY = struct("calls", 0, "points", zeros(numel(x0), 0));
    f0 = fun(x0);
    [x, f, used] = polish_point(@(X) judged_columns(@(x) tally_cost(x, fun), X), x0, f0, lb, ub, isint, budget, 1e-12);
    expect_true(TALLY.calls <= budget && used == TALLY.calls, ...
                "%s: %d evaluations (reported %d) for a budget of %d", name, TALLY.calls, used, budget);
    expect_true(f <= f0, "%s, budget %d: polish made the point worse (%g > %g)", name, budget, f, f0);
    if budget == 0
      expect_equal(x, x0, [name ": no budget leaves the point as it was"]);
    end
  end
end

% Points that are invalid, NaN or of magnitude 1e18 are never taken, even
% where they are lower: the bowl's centre (0.5, 0.5) lies in the region
% x(1) > 0.4, where the flag is false, NaN comes back or the cost is -1e18.
bowl = @(x) sum((x - 0.5) .^ 2);
for kind = {"invalid", "nan", "huge"}
  name = kind{1};
  fun = @(x) flagged_cost(x, bowl, @(x) x(1) > 0.4, name);
  TALLY = struct("calls", 0, "points", zeros(2, 0));
  x0 = [-0.5; 0];
  [x, f, used] = polish_point(@(X) judged_columns(@(x) tally_cost(x, fun), X), x0, bowl(x0), [-1; -1], [1; 1], false(2, 1), 400, 1e-12);
  expect_true(x(1) <= 0.4, "%s: polish moved into the unusable region, to %s", name, mat2str(x', 6));
  expect_equal(f, bowl(x), [name ": the cost returned is the usable cost at the point"]);
  expect_true(abs(x(2) - 0.5) < 1e-4 && x(1) > 0.35, "%s: polish stopped short, at %s", name, mat2str(x', 6));
end


% Integer parameters alone: only +-1 moves, no real search.
TALLY = struct("calls", 0, "points", zeros(3, 0));
fun = valid_cost(@(z) sum((z - [2.4; -3.6; 7]) .^ 2));
[x, f, used, info] = polish_point(@(X) judged_columns(@(x) tally_cost(x, fun), X), [0; 0; 0], fun([0; 0; 0]), [-9; -9; -9], [9; 9; 9], ...
                                  true(3, 1), 1000, 1e-12);
expect_equal(x, [2; -4; 7], "the integer neighbourhood search finds the nearest whole point");
expect_equal(info.realEvaluations, 0, "no real search without real parameters");

% The fitted schedule: the first state is drawn at the first temperature and
% the state at the budget at the final one, for any dimension; the
% initial temperature stays at most 1e6.
for n = [1, 2, 5, 10, 20]
  for budget = [100, 1e4, 1e6]
    s = engine_settings_for(n, budget, "first_temperature", 0.5, "final_temperature", 1e-7);
    c = -log(s.temperature_ratio_scale) * exp(-log(s.temperature_anneal_scale) / n);
    t = @(k) s.initial_parameter_temperature * exp(-c * k ^ (1 / n));
    expect_true(abs(t(1) / 0.5 - 1) < 1e-9, "n %d, budget %d: first temperature %g", n, budget, t(1));
    if s.initial_parameter_temperature < 1e6
      expect_true(abs(log(t(budget) / 1e-7)) < 1e-6, "n %d, budget %d: final temperature %g", n, budget, t(budget));
    else
      expect_true(t(budget) >= 1e-7, "n %d, budget %d: a capped schedule still ends at or above the final temperature", n, budget);
    end
    expect_equal([s.limit_generated, s.limit_acceptances], [budget, 0], "the run is limited by the budget alone");
  end
end

% With the call's record given, the module takes the quasi-Newton
% iterations itself ('search polish'): the same points in the same order,
% the same result, and the same stop (vorlin:searchStop) when the record's
% cap ends the polish in a line search or a gradient. Each case is run both
% ways through a record; fun logs every point it is given. NaN marks an
% invalid point. Random bowls in 1 to 7 dimensions, some with their lowest
% point outside the box, and long valleys follow the fixed cases: they
% take the sums of the update over every size and the bounds' holds.
global POLISH_LOG
function f = logged_cost(x, g)
  global POLISH_LOG
  POLISH_LOG(:, end + 1) = x;
  f = g(x);
end
ring = @(x) ifelse_answer(x(1) * x(2) < 1, NaN, x(1) + 2 * x(2));
%        name            cost                                         x0              lb             ub           isint               budget  cap
walks = {"quadratic",    @(x) sum(((x - [0.3; -0.2; 0.7]) .* [1; 10; 100]) .^ 2), [0; 0; 0], -ones(3, 1), ones(3, 1), false(3, 1), 500, Inf
         "rosenbrock",   rosen,                                       [-1.2; 1],      [-2; -2],      [2; 2],      false(2, 1),        800,    Inf
         "invalid edge", ring,                                        [0.8; 2],       [0.1; 0.1],    [3; 3],      false(2, 1),        600,    Inf
         "mixed",        mixed,                                       [0; 0; 0; 0],   -5 * ones(4, 1), 6 * ones(4, 1), [true; true; false; false], 2000, Inf
         "narrow range", @(x) (x(1) - 0.3) ^ 2 + 1e12 * (x(2) - 1) ^ 2, [0.9; 1 + 1e-10], [0; 1],        [1; 1 + 1e-10], false(2, 1),    300,    Inf
         "one real",     @(x) 50 * (x(2) - x(1)) ^ 2 + (x(2) - 3.3) ^ 2, [0; 0],         [-5; -5],      [5; 5],      [true; false],      3000,   Inf
         "stopped",      rosen,                                       [-1.2; 1],      [-2; -2],      [2; 2],      false(2, 1),        800,    23
         "stopped in a gradient", rosen,                              [-1.2; 1],      [-2; -2],      [2; 2],      false(2, 1),        800,    1
         "rosenbrock 5", rosen,                                       [-1; 1; -1; 1; -1], -2 * ones(5, 1), 2 * ones(5, 1), false(5, 1), 3000, Inf
         "one variable", @(x) cos(3 * x(1)) + 0.1 * x(1) ^ 2,         0.4,            -2,            2,           false,              200,    Inf};
rand("seed", 7);
for k = 1:24
  n = 1 + mod(k - 1, 7);
  centre = 1.5 * (2 * rand(n, 1) - 1);           % some outside the box [-1, 1]
  weights = 10 .^ (3 * rand(n, 1));
  twist = orth(rand(n));
  bowl_k = @(x) sum((weights .* (twist * (x - centre))) .^ 2) + 0.01 * sum(x .^ 4);
  walks(end + 1, :) = {sprintf("random bowl %d", k), bowl_k, 2 * rand(n, 1) - 1, -ones(n, 1), ones(n, 1), ...
                       false(n, 1), 150 * (n + 1), Inf};
end
for k = 1:rows(walks)
  [name, g, x0, lb, ub, isint, budget, cap] = walks{k, :};
  % 1: this side alone; 2: the module's iterations; 3 (reals only): those
  % made first, as 'search restarts' makes them, and polish_real resumed
  ways = 2 + ~any(isint);
  answers = cell(1, ways);
  for way = 1:ways
    POLISH_LOG = zeros(numel(x0), 0);
    box = struct("lb", lb, "ub", ub, "types", 2 * isint - 1, "outputs", 1, "asRow", false, "errorsAsInvalid", false);
    limits = struct("maxEvaluations", cap, "maxTime", Inf, "elapsed", 0, "objectiveLimit", -Inf, ...
                    "progress", [], "progressEvery", 0, "progressAtBest", false);
    id = vorlin("search open", @(x) logged_cost(x, g), box, limits);
    record = [];
    if way == 2
      record = id;
    end
    stop = "";
    x = [];
    f = [];
    used = [];
    try
      if way < 3
        [x, f, used] = polish_point(@(X) vorlin("search evaluate", id, X), x0, g(x0), lb, ub, isint, budget, 1e-12, record);
      else
        free = ~isint & (ub > lb);
        idx = find(free(:));
        made = struct();
        [made.x, made.f, made.used, made.iterations, made.reason, made.sawInvalid] = vorlin("search polish", id, ...
            struct("x", x0, "f", g(x0), "index", idx, "lower", lb, "upper", ub, "width", ub(idx) - lb(idx), ...
                   "budget", budget, "tolf", 1e-12));
        [x, f, used] = polish_real(@(X) vorlin("search evaluate", id, X), x0, g(x0), lb, ub, free, budget, 1e-12, ...
                                   id, made);
      end
    catch err
      stop = err.identifier;
    end
    state = vorlin("search close", id);
    answers{way} = {num2hex(POLISH_LOG(:)), num2hex([x; f; used]), stop, state.evaluations, state.history};
  end
  expect_true(isequal(answers{1}{1}, answers{2}{1}), "%s: the module's polish evaluates other points", name);
  expect_true(isequal(answers{1}(2:end), answers{2}(2:end)), "%s: the module's polish ends otherwise", name);
  expect_equal(answers{2}{3}, ifelse_answer(isfinite(cap), "vorlin:searchStop", ""), [name ": how the polish ended"]);
  if ways == 3
    expect_true(isequal(answers{1}, answers{3}), "%s: the polish resumed from the module's iterations differs", name);
  end
end

% Bad operands of 'search polish' are refused by name.
box = struct("lb", [-1; -1], "ub", [1; 1], "types", [-1; -1], "outputs", 1, "asRow", false, "errorsAsInvalid", false);
limits = struct("maxEvaluations", Inf, "maxTime", Inf, "elapsed", 0, "objectiveLimit", -Inf, ...
                "progress", [], "progressEvery", 0, "progressAtBest", false);
id = vorlin("search open", @(x) sum((x + 2) .^ 2), box, limits);   % lowest outside the box
polish = struct("x", [0.5; 0.5], "f", 0.5, "index", [1; 2], "lower", [-1; -1], "upper", [1; 1], "width", [2; 2], ...
                "budget", 1, "tolf", 1e-12);
[bx, bf, used, iterations, reason] = vorlin("search polish", id, polish);
expect_true(isequal({bx, bf, used, iterations, reason}, {[0.5; 0.5], 0.5, 0, 0, "budget"}), ...
            "a polish whose budget cannot pay for a gradient evaluates nothing");
expect_vorlin_error(@() vorlin("search polish", id, setfield(polish, "index", [1; 3])), ...
                    "Error: 'search polish': polish.index must be a column of whole numbers from 1 to the number of variables.");
expect_vorlin_error(@() vorlin("search polish", id, rmfield(polish, "tolf")), "Error: 'search polish': polish.tolf is missing.");
expect_vorlin_error(@() vorlin("search polish", id, setfield(setfield(setfield(polish, "lower", [-3; -1]), "budget", 50), "x", [-0.999; 0.5])), ...
                    "Error: 'search polish': a point of the polish lies outside the box of the record.");
vorlin("search discard", id);
