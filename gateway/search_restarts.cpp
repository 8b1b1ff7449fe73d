// "search restarts" (search_restarts.h): the plan operand read, the runs
// made one after the other through the record as budget_search would make
// them one command each, and the result struct.
#include "search_restarts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gateway_error.h"
#include "gateway_state.h"
#include "identified_error.h"
#include "option_snapshot.h"
#include "option_table.h"
#include "search_anneal.h"
#include "search_operands.h"
#include "search_polish.h"
#include "truncation.h"

namespace gateway {
namespace {

const char* const COMMAND = "search restarts";

// The first and final temperature of a run, relative to each range.
struct Temperatures {
  double first = 1.0;
  double final = 1.0e-6;
};

}  // namespace

// The strategy of the plan operand, as the record keeps it: the engine
// options point into the record's own copy of plan.engine.
struct RestartPlan {
  RestartPlan() = default;
  RestartPlan(const RestartPlan&) = delete;
  RestartPlan& operator=(const RestartPlan&) = delete;
  ~RestartPlan() {
    if (engine_copy != nullptr) mxDestroyArray(engine_copy);
  }

  double moving = 0.0;
  std::vector<double> x0;
  double seed = 0.0;
  double seed_step = 0.0;
  double first_share = 0.0;
  double restart_share = 0.0;
  double min_run = 0.0;
  double plan = 0.0;
  double budget = 0.0;
  Temperatures whole_box;
  Temperatures around_best;
  Temperatures around_best_warm;
  Temperatures from_random;
  double cost_ratio = 1.0;
  bool random_only = false;
  mxArray* engine_copy = nullptr;  // persistent
  std::vector<GivenOption> engine;
  std::string trace_file;
  bool polish = false;
  double function_tolerance = 0.0;
  double stall_limit = 0.0;
  double sweep_points = 0.0;  // 0: no pass along the axes
  bool polish_inside = false;  // the module polishes a run's point (no integers, no constraints)
  double polish_cap = 0.0;
  bool evolution = false;  // the evolution phase follows run 0 and the pass
};

namespace {

// The state of the caller's loop, in the caller's own numbers.
struct RestartLoop {
  double k = 0.0;
  double used = 0.0;
  std::vector<double> best_x;
  double best_f = NAN;
  double stalled = 0.0;
  double invalid_runs = 0.0;
  bool after_sample = false;
  double evolution_part = 0.0;
  double last_status = NAN;
  bool swept = false;
};

struct Phase {
  const char* start;
  double seed;
  double evaluations;
  double best;
  double engine_status;
  double best_so_far;
  double polish_evaluations = 0.0;
  double polish_best = NAN;
};

bool is_whole_non_negative(double value) { return value >= 0.0 && value < INFINITY && value == std::floor(value); }
bool is_seed(double value) { return std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 0x1p53; }
bool is_positive_finite(double value) { return value > 0.0 && value < INFINITY; }
bool is_stall_limit(double value) { return value >= 1.0 && (value == std::floor(value) || value == INFINITY); }
bool is_any(double) { return true; }

Temperatures temperatures_of(const StructOperand& operand, const char* field) {
  const mxArray* const value = operand.field(field);
  const char* const requirement = "a real double pair [first, final] of positive finite temperatures";
  if (!is_real_double(value) || mxGetNumberOfElements(value) != 2 || mxGetM(value) != 1) {
    operand.refuse(field, requirement);
  }
  const double* const pair = mxGetPr(value);
  if (!is_positive_finite(pair[0]) || !is_positive_finite(pair[1])) operand.refuse(field, requirement);
  return Temperatures{pair[0], pair[1]};
}

// The engine options of plan, each checked once as "set" would take it (on
// a copy of the places): every run applies the same ones.
void read_engine_options(const StructOperand& operand, RestartPlan& plan) {
  const mxArray* const engine = operand.field("engine");
  if (!mxIsStruct(engine) || mxGetNumberOfElements(engine) != 1) {
    operand.refuse("engine", "a 1x1 struct of engine options (\"set\" names)");
  }
  plan.engine_copy = mxDuplicateArray(engine);
  if (plan.engine_copy == nullptr) raise_gateway_error("Internal Error: the search record cannot be allocated.");
  mexMakeArrayPersistent(plan.engine_copy);
  plan.engine = given_options_of(plan.engine_copy);
  const std::vector<GivenOption>& given = plan.engine;
  GatewaySettings settings;
  USER_DEFINES record = *module_state().options_record;
  char trace_name[QOX_OUT_FILE_SIZE] = {};
  record.Qox_Out_File = trace_name;
  const OptionPlaces places{settings, record};
  store_given_options(given, places, COMMAND, "plan.engine");
}

RestartLoop read_state(const SearchCall& call, const StructOperand& state) {
  const std::size_t n = call.dimension();
  RestartLoop loop;
  loop.k = state.number("k", "a whole number >= 0", is_whole_non_negative);
  loop.used = state.number("used", "a whole number >= 0", is_whole_non_negative);
  loop.best_f = state.number("bestF", "a real double scalar (NaN for none)", is_any);
  char requirement[112];
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu values, finite unless bestF is NaN", n);
  loop.best_x = state.column("bestX", n, requirement, is_any);
  if (!std::isnan(loop.best_f)) {
    for (double value : loop.best_x) {
      if (!std::isfinite(value)) state.refuse("bestX", requirement);
    }
  }
  loop.stalled = state.number("stalled", "a whole number >= 0", is_whole_non_negative);
  loop.invalid_runs = state.number("invalidRuns", "a whole number >= 0", is_whole_non_negative);
  loop.after_sample = state.flag("afterSample");
  loop.evolution_part = state.number("evolutionPart", "0, 1, 2 or 3",
                                     [](double v) { return v == 0.0 || v == 1.0 || v == 2.0 || v == 3.0; });
  loop.last_status = state.number("lastStatus", "a real double scalar (NaN for none)", is_any);
  loop.swept = state.flag("swept");
  return loop;
}

std::shared_ptr<const RestartPlan> read_plan(const SearchCall& call, const StructOperand& fields) {
  const std::size_t n = call.dimension();
  const std::shared_ptr<RestartPlan> kept = std::make_shared<RestartPlan>();
  RestartPlan& plan = *kept;
  plan.moving = fields.number("n", "a whole number >= 0", is_whole_non_negative);
  char requirement[96];
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu finite values", n);
  plan.x0 = fields.column("x0", n, requirement, is_finite);
  plan.seed = fields.number("seed", "a whole number of magnitude below 2^53", is_seed);
  plan.seed_step = fields.number("seedStep", "a whole number >= 0", is_whole_non_negative);
  plan.first_share = fields.number("firstShare", "a positive finite real double scalar", is_positive_finite);
  plan.restart_share = fields.number("restartShare", "a positive finite real double scalar", is_positive_finite);
  plan.min_run = fields.number("minRun", "a whole number >= 0", is_whole_non_negative);
  plan.plan = fields.number("plan", "a positive finite real double scalar", is_positive_finite);
  plan.budget = fields.number("budget", "a real double scalar >= 0 (Inf for none)", is_non_negative);
  plan.whole_box = temperatures_of(fields, "wholeBox");
  plan.around_best = temperatures_of(fields, "aroundBest");
  plan.around_best_warm = temperatures_of(fields, "aroundBestWarm");
  plan.from_random = temperatures_of(fields, "fromRandom");
  plan.cost_ratio = fields.number("costRatio", "a finite real double scalar", is_finite);
  plan.random_only = fields.flag("randomOnly");
  read_engine_options(fields, plan);
  plan.trace_file = fields.trace_file("traceFile");
  plan.polish = fields.flag("polish");
  plan.function_tolerance = fields.number("functionTolerance", "a finite real double scalar >= 0",
                                          is_finite_non_negative);
  plan.stall_limit = fields.number("stallLimit", "a whole number >= 1 or Inf", is_stall_limit);
  plan.sweep_points = fields.number("sweepPoints", "0 or a whole number >= 2",
                                    [](double v) { return v == 0.0 || (v >= 2.0 && v < 1.0e9 && v == std::floor(v)); });
  plan.evolution = fields.flag("evolution");
  plan.polish_inside = fields.flag("polishInside");
  plan.polish_cap = fields.number("polishCap", "a whole number >= 0", is_whole_non_negative);
  return kept;
}

// The rows of the options fitted to every run.
struct FittedRows {
  const OptionRow* anneal_scale = listed_option_row("temperature_anneal_scale");
  const OptionRow* ratio_scale = listed_option_row("temperature_ratio_scale");
  const OptionRow* initial_temperature = listed_option_row("initial_parameter_temperature");
  const OptionRow* cost_ratio = listed_option_row("cost_parameter_scale_ratio");
  const OptionRow* limit_generated = listed_option_row("limit_generated");
  const OptionRow* limit_acceptances = listed_option_row("limit_acceptances");
  const OptionRow* user_initial = listed_option_row("user_initial_parameters");
};

// The engine options that fit one annealing run of n moving parameters to
// a budget of evaluations, as the front end's engine_settings_for works
// them out (its help gives the formulas), in the same operations.
void fit_run(std::vector<FittedOption>& fitted, double n, double budget, const Temperatures& temperatures,
             double cost_ratio, bool user_initial) {
  static const FittedRows rows;
  n = n > 1.0 ? n : 1.0;
  budget = std::floor(budget);
  budget = budget > 2.0 ? budget : 2.0;
  const double span = std::log(temperatures.first / temperatures.final);
  double c = span / (std::pow(budget, 1.0 / n) - 1.0);
  double t0 = temperatures.first * std::exp(c);
  if (t0 > 1.0e6) {
    t0 = 1.0e6;
    c = std::log(t0 / temperatures.first);
  }
  fitted.clear();
  fitted.push_back(FittedOption{rows.anneal_scale, 1.0});
  fitted.push_back(FittedOption{rows.ratio_scale, std::exp(-c)});
  fitted.push_back(FittedOption{rows.initial_temperature, t0});
  fitted.push_back(FittedOption{rows.cost_ratio, cost_ratio});
  fitted.push_back(FittedOption{rows.limit_generated, budget});
  fitted.push_back(FittedOption{rows.limit_acceptances, 0.0});
  fitted.push_back(FittedOption{rows.user_initial, user_initial ? 1.0 : 0.0});
}

bool is_odd(double k) { return std::fmod(k, 2.0) == 1.0; }

// The command's last run, when its outcome is left to the caller; or the
// pass along the axes, when the caller polishes its point or the call
// stopped in it.
struct LeftRun {
  bool left = false;
  AnnealOutcome outcome;
  const char* kind = "";
  double seed = NAN;
  bool pass_left = false;
  bool polish_pass = false;
  // the polish's iterations made here, when the caller goes on with them
  bool resumed = false;
  RealPolishOutcome polish;
  const char* ended = "";  // the search ended here: 'stall', 'engine' or the record's stop
};

// Whether the caller's loop runs something else than an annealing run
// before the next one: a sample or the constrained polish while no valid
// point is known, a part of the evolution phase.
bool caller_runs_next(const RestartPlan& plan, const RestartLoop& loop) {
  if (loop.evolution_part == 2.0) return true;
  return loop.k > 0.0 && (std::isnan(loop.best_f) || (plan.evolution && loop.evolution_part == 0.0));
}

// The pass along the axes comes after run 0 once a valid point is known.
bool pass_due(const RestartPlan& plan, const RestartLoop& loop) {
  return loop.k > 0.0 && !loop.swept && !std::isnan(loop.best_f) && plan.sweep_points > 0.0;
}

// Where the pass along the axes ended: the cost of its point (as the
// record returned it) and whether a stop of the call left a batch
// unevaluated.
struct PassEnd {
  double f = NAN;
  bool stop = false;
};

// The values the pass tries for variable i, in order: the middles of
// points equal cells of its range; for an integer variable its whole
// numbers, or when there are more than points of them, the middles
// rounded, each value once (the last of equal neighbours, as a sorted
// unique keeps it). The value at the variable's coordinate is dropped.
void pass_values(const SearchProblem& problem, std::size_t i, double points, double at, std::vector<double>& values) {
  values.clear();
  const double lower = problem.lower[i];
  const double upper = problem.upper[i];
  const double cell = (upper - lower) / points;
  const long count = static_cast<long>(points);
  if (problem.types[i] > 0.0) {
    const double first = std::ceil(lower);
    const double last = std::floor(upper);
    if (last - first + 1.0 > points) {
      for (long j = 1; j <= count; ++j) {
        const double value = std::round(lower + (static_cast<double>(j) - 0.5) * cell);
        if (!values.empty() && values.back() == value) {
          values.back() = value;
        } else {
          values.push_back(value);
        }
      }
    } else {
      for (double value = first; value <= last; value += 1.0) values.push_back(value);
    }
  } else {
    for (long j = 1; j <= count; ++j) values.push_back(lower + (static_cast<double>(j) - 0.5) * cell);
  }
  values.erase(std::remove(values.begin(), values.end(), at), values.end());
}

// One batch of the pass: the points of X (n rows, count columns) in order,
// as "search evaluate" evaluates a batch; false when a stop of the call
// left some of them unevaluated.
bool evaluate_batch(SearchCall& call, const std::vector<double>& points, std::size_t count, double* costs) {
  // Whatever fun and progress do to "set", "reset" and the trace name
  // during the batch is taken back when it ends, however it ends.
  const PersistentOptionsGuard guard;
  // A stop request from before the batch is not one of its evaluations.
  module_state().options_record->Immediate_Exit = 0;
  const SearchCall::EvaluationSession session(call, nullptr);
  const std::size_t n = call.dimension();
  for (std::size_t k = 0; k < count; ++k) {
    Evaluation result;
    if (!call.evaluate(points.data() + k * n, result)) return false;
    costs[k] = result.usable ? result.cost : INFINITY;
  }
  return true;
}

// One pass along the axes from x (cost f): for each moving variable in
// turn its values, with the other variables where the pass has taken
// them, as one batch; the variable moves to the lowest value found when
// that lowers the cost.
PassEnd pass_along_axes(SearchCall& call, std::vector<double> x, double f, double points) {
  const SearchProblem& problem = call.problem();
  const std::size_t n = call.dimension();
  PassEnd end;
  end.f = f;
  std::vector<double> values;
  std::vector<double> batch;
  std::vector<double> costs;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(problem.upper[i] > problem.lower[i])) continue;
    pass_values(problem, i, points, x[i], values);
    if (values.empty()) continue;
    const std::size_t count = values.size();
    batch.resize(n * count);
    for (std::size_t k = 0; k < count; ++k) {
      std::copy(x.begin(), x.end(), batch.begin() + static_cast<std::ptrdiff_t>(k * n));
      batch[k * n + i] = values[k];
    }
    costs.assign(count, 0.0);
    if (!evaluate_batch(call, batch, count, costs.data())) {
      end.stop = true;
      return end;
    }
    std::size_t at = 0;
    for (std::size_t k = 1; k < count; ++k) {
      if (costs[k] < costs[at]) at = k;
    }
    const double low = costs[at];
    if (low < end.f || (std::isnan(end.f) && std::isfinite(low))) {
      end.f = low;
      x[i] = values[at];
    }
  }
  return end;
}

LeftRun run_restarts(SearchCall& call, const RestartPlan& plan, RestartLoop& loop, std::vector<Phase>& phases) {
  LeftRun last;
  AnnealStart start;
  start.command = COMMAND;
  start.given_operand = "plan.engine";
  start.given = plan.engine;
  start.trace_file = plan.trace_file;
  bool first = true;
  while (loop.used < plan.budget) {
    if (pass_due(plan, loop)) {
      // one pass along the axes from the best point: on a cost that is a
      // sum over its variables it finds every variable's basin at once
      loop.swept = true;
      const double before = loop.best_f;
      const PassEnd pass = pass_along_axes(call, loop.best_x, loop.best_f, plan.sweep_points);
      // the count and the best point from the record; only a lower cost
      // moves the best point
      const double start_used = loop.used;
      loop.used = static_cast<double>(call.evaluations());
      if (call.has_best() && (std::isnan(loop.best_f) || call.best_cost() < loop.best_f)) {
        loop.best_f = call.best_cost();
        loop.best_x = call.best_x();
      }
      phases.push_back(Phase{"axes", plan.seed, loop.used - start_used, pass.f, NAN, loop.best_f});
      last.polish_pass = plan.polish && !pass.stop && loop.best_f < before && loop.used < plan.budget;
      if (last.polish_pass || call.stopped()) {
        last.pass_left = true;
        last.kind = "axes";
        return last;
      }
      first = false;
      continue;
    }
    if (!first && caller_runs_next(plan, loop)) break;
    first = false;

    const double left = plan.budget - loop.used;
    double share = 0.0;
    if (loop.k == 0.0) {
      share = std::ceil(plan.first_share * plan.plan);
    } else {
      share = std::ceil(plan.restart_share * (left < plan.plan ? left : plan.plan));
    }
    share = share > plan.min_run ? share : plan.min_run;
    share = left < share ? left : share;
    double seed = plan.seed + plan.seed_step * loop.k;
    if (std::fabs(seed) >= 0x1p53) seed = plan.seed - plan.seed_step * loop.k;

    const char* kind = "random";
    if (loop.k == 0.0) {
      kind = "x0";
      start.x0 = plan.x0;
      fit_run(start.fitted, plan.moving, share, plan.whole_box, 1.0, true);
    } else if (loop.after_sample || (is_odd(loop.k) && !std::isnan(loop.best_f) && !plan.random_only)) {
      // around the best point; always so after the sample, whose valid
      // point may be one of few
      loop.after_sample = false;
      kind = "best";
      start.x0 = loop.best_x;
      const Temperatures& temperatures =
          std::fmod(loop.k, 4.0) == 3.0 ? plan.around_best : plan.around_best_warm;
      fit_run(start.fitted, plan.moving, share, temperatures, plan.cost_ratio, true);
    } else {
      start.x0 = plan.x0;
      fit_run(start.fitted, plan.moving, share, plan.from_random, 1.0, false);
    }
    start.share = share;
    start.seed = truncate_to_long(seed);
    AnnealOutcome outcome = anneal_through_record(call, start);

    // The caller acts on a run that ends the search or lowers the best
    // cost; its outcome is left to it untaken.
    const double evaluations = static_cast<double>(outcome.evaluations);
    const double used = loop.used + evaluations;
    const double fval = outcome.has_best ? outcome.best_cost : NAN;
    const double before = loop.best_f;
    // a tie moves the best point too: the next run around it starts there
    const bool moves_best = !std::isnan(fval) && (std::isnan(before) || fval <= before);
    const double best_f = moves_best ? fval : before;
    const bool ends = outcome.engine_status == 7 ||
                      !(std::strcmp(outcome.ended, "engine") == 0 || std::strcmp(outcome.ended, "share") == 0);
    const bool polished = plan.polish && !std::isnan(fval) && used < plan.budget &&
                          (std::isnan(before) || fval < before);
    const bool stalls = !std::isnan(before) && !(before - best_f > plan.function_tolerance * (1.0 + std::fabs(best_f)));
    const double stalled = stalls ? loop.stalled + 1.0 : 0.0;
    if (!ends && polished && plan.polish_inside) {
      // The polish of the run's point, as the caller's polish_real makes it
      // (the iterations of "search polish"); should it need the caller's
      // searches along an edge or one axis at a time, the caller goes on
      // from its iterations with the run untaken.
      const double share = std::fmin(plan.budget - used, plan.polish_cap);
      std::vector<std::size_t> rows;
      const SearchProblem& problem = call.problem();
      for (std::size_t i = 0; i < problem.lower.size(); ++i) {
        if (problem.upper[i] > problem.lower[i]) rows.push_back(i);
      }
      RealPolishOutcome polish;
      bool stopped_in_polish = false;
      if (rows.empty()) {
        polish.bf = fval;
      } else {
        try {
          polish = polish_reals_through_record(call, rows, outcome.best_x, fval, share, plan.function_tolerance,
                                               COMMAND);
        } catch (const IdentifiedError& error) {
          if (std::strcmp(error.identifier(), "vorlin:searchStop") != 0) throw;
          stopped_in_polish = true;
        }
        if (!stopped_in_polish && ((polish.saw_invalid && polish.used < share) ||
                                   std::strcmp(polish.reason, "no descent") == 0)) {
          last.left = true;
          last.outcome = std::move(outcome);
          last.kind = kind;
          last.seed = seed;
          last.resumed = true;
          last.polish = std::move(polish);
          return last;
        }
      }
      // the run's outcome taken, then the record's count and best point
      loop.last_status = static_cast<double>(outcome.engine_status);
      if (moves_best) {
        loop.best_f = best_f;
        loop.best_x = outcome.best_x;
      }
      Phase phase{kind, seed, evaluations, fval, static_cast<double>(outcome.engine_status), loop.best_f};
      loop.used = static_cast<double>(call.evaluations());
      if (call.has_best() && (std::isnan(loop.best_f) || call.best_cost() < loop.best_f)) {
        loop.best_f = call.best_cost();
        loop.best_x = call.best_x();
      }
      phase.polish_evaluations = loop.used - used;
      phase.polish_best = stopped_in_polish ? loop.best_f : polish.bf;
      phase.best_so_far = loop.best_f;
      phases.push_back(phase);
      if (call.stopped()) {
        last.ended = stop_name(call.stop());
        return last;
      }
      loop.k += 1.0;
      if (loop.evolution_part == 1.0) loop.evolution_part = 2.0;
      if (phase.evaluations + phase.polish_evaluations == 0.0) {
        last.ended = "engine";  // nothing more can be learnt
        return last;
      }
      const bool stalls_after = !std::isnan(before) &&
                                !(before - loop.best_f > plan.function_tolerance * (1.0 + std::fabs(loop.best_f)));
      loop.stalled = stalls_after ? loop.stalled + 1.0 : 0.0;
      loop.invalid_runs = outcome.engine_status == 4 ? loop.invalid_runs + 1.0 : 0.0;
      if (loop.stalled >= plan.stall_limit) {
        // every stalled run gave up on too many invalid points in a row
        last.ended = loop.invalid_runs >= loop.stalled ? "engine" : "stall";
        return last;
      }
      continue;
    }
    if (ends || polished || evaluations == 0.0 || stalled >= plan.stall_limit) {
      last.left = true;
      last.outcome = std::move(outcome);
      last.kind = kind;
      last.seed = seed;
      return last;
    }

    loop.used = used;
    loop.last_status = static_cast<double>(outcome.engine_status);
    if (moves_best) {
      loop.best_f = best_f;
      loop.best_x = outcome.best_x;
    }
    phases.push_back(Phase{kind, seed, evaluations, fval, static_cast<double>(outcome.engine_status), loop.best_f});
    loop.k += 1.0;
    if (loop.evolution_part == 1.0) loop.evolution_part = 2.0;
    loop.stalled = stalled;
    loop.invalid_runs = outcome.engine_status == 4 ? loop.invalid_runs + 1.0 : 0.0;
  }
  return last;
}

HostArray phases_struct(const std::vector<Phase>& phases) {
  static const char* const names[] = {"start",        "seed",              "evaluations", "best",
                                      "engineStatus", "polishEvaluations", "polishBest",  "bestSoFar"};
  const std::size_t count = phases.size();
  HostArray array(mxCreateStructMatrix(count == 0 ? 0 : 1, count, 8, const_cast<const char**>(names)));
  for (std::size_t k = 0; k < count; ++k) {
    const Phase& phase = phases[k];
    mxArray* const to = array.get();
    const mwIndex at = static_cast<mwIndex>(k);
    mxSetField(to, at, "start", mxCreateString(phase.start));
    mxSetField(to, at, "seed", new_scalar(phase.seed).release());
    mxSetField(to, at, "evaluations", new_scalar(phase.evaluations).release());
    mxSetField(to, at, "best", new_scalar(phase.best).release());
    mxSetField(to, at, "engineStatus", new_scalar(phase.engine_status).release());
    mxSetField(to, at, "polishEvaluations", new_scalar(phase.polish_evaluations).release());
    mxSetField(to, at, "polishBest", new_scalar(phase.polish_best).release());
    mxSetField(to, at, "bestSoFar", new_scalar(phase.best_so_far).release());
  }
  return array;
}

HostArray state_struct(const RestartLoop& loop, std::size_t n) {
  static const char* const names[] = {"k",           "used",        "bestX",         "bestF",      "stalled",
                                      "invalidRuns", "afterSample", "evolutionPart", "lastStatus", "swept"};
  OutputStruct state(names);
  state.set("k", loop.k);
  state.set("used", loop.used);
  HostArray best_x = new_double_array(n, 1);
  if (n > 0) std::copy_n(loop.best_x.begin(), n, mxGetPr(best_x.get()));
  state.set("bestX", std::move(best_x));
  state.set("bestF", loop.best_f);
  state.set("stalled", loop.stalled);
  state.set("invalidRuns", loop.invalid_runs);
  state.set("afterSample", HostArray(mxCreateLogicalScalar(loop.after_sample)));
  state.set("evolutionPart", loop.evolution_part);
  state.set("lastStatus", loop.last_status);
  state.set("swept", HostArray(mxCreateLogicalScalar(loop.swept)));
  return state.release();
}

}  // namespace

HostArray restarts_through_record(SearchCall& call, const mxArray* operand) {
  // The whole plan (with its state) is kept by the record; a later call
  // may give the state alone.
  RestartLoop loop;
  if (mxIsStruct(operand) && mxGetNumberOfElements(operand) == 1 && mxGetField(operand, 0, "state") != nullptr) {
    // kept only once the whole operand is read
    const StructOperand fields(COMMAND, "plan", operand);
    std::shared_ptr<const RestartPlan> plan = read_plan(call, fields);
    loop = read_state(call, StructOperand(COMMAND, "plan.state", fields.field("state")));
    call.keep_restart_plan(std::move(plan));
  } else {
    if (!call.restart_plan()) {
      refuse_operand(COMMAND, "the search record has no plan yet: the first call gives the whole plan.");
    }
    loop = read_state(call, StructOperand(COMMAND, "state", operand));
  }
  const std::shared_ptr<const RestartPlan> plan = call.restart_plan();
  std::vector<Phase> phases;
  const LeftRun last = run_restarts(call, *plan, loop, phases);

  const std::size_t n = call.dimension();
  static const char* const names[] = {"phases", "state", "run", "kind", "seed", "polishPass", "polished", "ended"};
  OutputStruct result(names);
  result.set("phases", phases_struct(phases));
  result.set("state", state_struct(loop, n));
  result.set("run", last.left ? anneal_outcome_struct(last.outcome, n) : new_double_array(0, 0));
  result.set_text("kind", last.kind);
  result.set("seed", last.seed);
  result.set("polishPass", HostArray(mxCreateLogicalScalar(last.polish_pass)));
  if (last.resumed) {
    static const char* const polished_names[] = {"x", "f", "used", "iterations", "reason", "sawInvalid"};
    OutputStruct polished(polished_names);
    HostArray bx = new_double_array(n, 1);
    if (n > 0) std::copy_n(last.polish.bx.begin(), n, mxGetPr(bx.get()));
    polished.set("x", std::move(bx));
    polished.set("f", last.polish.bf);
    polished.set("used", last.polish.used);
    polished.set("iterations", static_cast<double>(last.polish.iterations));
    polished.set_text("reason", last.polish.reason);
    polished.set("sawInvalid", HostArray(mxCreateLogicalScalar(last.polish.saw_invalid)));
    result.set("polished", polished.release());
  } else {
    result.set("polished", new_double_array(0, 0));
  }
  result.set_text("ended", last.ended);
  return result.release();
}

}  // namespace gateway
