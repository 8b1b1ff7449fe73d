// "search restarts" (search_restarts.h): the plan operand read, the runs
// made one after the other through the record as budget_search would make
// them one command each, and the result struct.
#include "search_restarts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gateway_error.h"
#include "gateway_state.h"
#include "option_table.h"
#include "search_anneal.h"
#include "search_operands.h"
#include "truncation.h"

namespace gateway {
namespace {

const char* const COMMAND = "search restarts";

// The first and final temperature of a run, relative to each range.
struct Temperatures {
  double first = 1.0;
  double final = 1.0e-6;
};

struct RestartPlan {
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
  std::vector<GivenOption> engine;
  std::string trace_file;
  bool polish = false;
  double function_tolerance = 0.0;
  double stall_limit = 0.0;
  bool sweep_next = false;
  bool evolve_next = false;
};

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
};

struct Phase {
  const char* start;
  double seed;
  double evaluations;
  double best;
  double engine_status;
  double best_so_far;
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
std::vector<GivenOption> engine_options_of(const StructOperand& operand) {
  const mxArray* const engine = operand.field("engine");
  if (!mxIsStruct(engine) || mxGetNumberOfElements(engine) != 1) {
    operand.refuse("engine", "a 1x1 struct of engine options (\"set\" names)");
  }
  std::vector<GivenOption> given = given_options_of(engine);
  GatewaySettings settings;
  USER_DEFINES record = *module_state().options_record;
  char trace_name[QOX_OUT_FILE_SIZE] = {};
  record.Qox_Out_File = trace_name;
  const OptionPlaces places{settings, record};
  for (const GivenOption& option : given) {
    try {
      if (option.row == nullptr) raise_gateway_error("Error: The option name is invalid.");
      store_option_value(*option.row, places, option.value);
    } catch (const GatewayError& error) {
      const char* reason = error.what();
      if (std::strncmp(reason, "Error: ", 7) == 0) reason += 7;
      char message[256];
      std::snprintf(message, sizeof message, "Error: '%s': plan.engine.%.60s: %s", COMMAND, option.name, reason);
      raise_gateway_error(message);
    }
  }
  return given;
}

RestartLoop read_state(const SearchCall& call, const StructOperand& plan) {
  const StructOperand state(COMMAND, "plan.state", plan.field("state"));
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
  return loop;
}

RestartPlan read_plan(const SearchCall& call, const StructOperand& fields) {
  const std::size_t n = call.dimension();
  RestartPlan plan;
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
  plan.engine = engine_options_of(fields);
  plan.trace_file = fields.trace_file("traceFile");
  plan.polish = fields.flag("polish");
  plan.function_tolerance = fields.number("functionTolerance", "a finite real double scalar >= 0",
                                          is_finite_non_negative);
  plan.stall_limit = fields.number("stallLimit", "a whole number >= 1 or Inf", is_stall_limit);
  plan.sweep_next = fields.flag("sweepNext");
  plan.evolve_next = fields.flag("evolveNext");
  return plan;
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

// The command's last run, when its outcome is left to the caller.
struct LeftRun {
  bool left = false;
  AnnealOutcome outcome;
  const char* kind = "";
  double seed = NAN;
};

// Whether the caller's loop runs something else than an annealing run
// before the next one: a sample or the constrained polish while no valid
// point is known, the pass along the axes, a part of the evolution phase.
bool caller_runs_next(const RestartPlan& plan, const RestartLoop& loop) {
  if (loop.evolution_part == 2.0) return true;
  return loop.k > 0.0 && (std::isnan(loop.best_f) || plan.sweep_next || plan.evolve_next);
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
    mxSetField(to, at, "polishEvaluations", new_scalar(0.0).release());
    mxSetField(to, at, "polishBest", new_scalar(NAN).release());
    mxSetField(to, at, "bestSoFar", new_scalar(phase.best_so_far).release());
  }
  return array;
}

HostArray state_struct(const RestartLoop& loop, std::size_t n) {
  static const char* const names[] = {"k",           "used",        "bestX",         "bestF",     "stalled",
                                      "invalidRuns", "afterSample", "evolutionPart", "lastStatus"};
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
  return state.release();
}

}  // namespace

HostArray restarts_through_record(SearchCall& call, const mxArray* plan_operand) {
  const StructOperand fields(COMMAND, "plan", plan_operand);
  const RestartPlan plan = read_plan(call, fields);
  RestartLoop loop = read_state(call, fields);
  std::vector<Phase> phases;
  const LeftRun last = run_restarts(call, plan, loop, phases);

  const std::size_t n = call.dimension();
  static const char* const names[] = {"phases", "state", "run", "kind", "seed"};
  OutputStruct result(names);
  result.set("phases", phases_struct(phases));
  result.set("state", state_struct(loop, n));
  result.set("run", last.left ? anneal_outcome_struct(last.outcome, n) : new_double_array(0, 0));
  result.set_text("kind", last.kind);
  result.set("seed", last.seed);
  return result.release();
}

}  // namespace gateway
