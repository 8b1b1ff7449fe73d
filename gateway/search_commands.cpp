// The search commands and their dispatch: open, anneal, restarts, evaluate, evolve,
// state, close, discard and the constrained search's commands, with the run
// and state structs they hand back (the real polish is search_polish.cpp).
#include "search_commands.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gateway_error.h"
#include "gateway_state.h"
#include "host_resources.h"
#include "identified_error.h"
#include "engine_run.h"
#include "option_rows.h"
#include "option_snapshot.h"
#include "option_value_checks.h"
#include "search_anneal.h"
#include "search_call.h"
#include "search_derivatives.h"
#include "search_evolve.h"
#include "search_operands.h"
#include "search_polish.h"
#include "search_restarts.h"
#include "truncation.h"

namespace gateway {

HostArray state_struct(const SearchCall& call) { return state_struct(call, call.elapsed()); }

HostArray state_struct(const SearchCall& call, double elapsed) {
  const double max_evaluations = call.limits().max_evaluations;
  const double max_time = call.limits().max_time;
  static const char* const names[] = {"evaluations", "elapsed",  "fval",           "x",        "stop",
                                      "history",     "generated", "accepted",      "evaluationsLeft",
                                      "timeLeft",    "funcErrors", "outputs",       "feasibleEvaluations"};
  OutputStruct state(names);
  state.set("evaluations", static_cast<double>(call.evaluations()));
  state.set("elapsed", elapsed);
  state.set("fval", call.has_best() ? call.best_cost() : NAN);
  state.set("x", column_or_nan(call.best_x(), call.has_best(), call.dimension()));
  state.set_text("stop", stop_name(call.stop()));
  const std::vector<double>& pairs = call.history();
  const std::size_t entries = pairs.size() / 2;
  HostArray history = new_double_array(entries, 2);
  for (std::size_t i = 0; i < entries; ++i) {
    mxGetPr(history.get())[i] = pairs[2 * i];
    mxGetPr(history.get())[i + entries] = pairs[2 * i + 1];
  }
  state.set("history", std::move(history));
  state.set("generated", static_cast<double>(call.generated()));
  state.set("accepted", static_cast<double>(call.accepted()));
  state.set("evaluationsLeft", std::max(max_evaluations - static_cast<double>(call.evaluations()), 0.0));
  state.set("timeLeft", max_time < INFINITY ? std::max(max_time - elapsed, 0.0) : INFINITY);
  state.set("funcErrors", static_cast<double>(call.fun_errors()));
  state.set("outputs", static_cast<double>(call.fun_outputs()));
  state.set("feasibleEvaluations", static_cast<double>(call.feasible_evaluations()));
  return state.release();
}

namespace {

// ---- the commands

void open_command(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search open";
  if (nrhs != 4) refuse_operand(command, "it expects fun, problem and limits.");
  if (!is_function_handle(prhs[1])) refuse_operand(command, "fun must be a function handle.");

  const StructOperand problem_operand(command, "problem", prhs[2]);
  SearchProblem problem;
  problem.lower = problem_operand.column("lb", StructOperand::any_length, "a real double column of finite values",
                                         is_finite);
  const std::size_t n = problem.lower.size();
  char requirement[96];
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu finite values", n);
  problem.upper = problem_operand.column("ub", n, requirement, is_finite);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(problem.lower[i] <= problem.upper[i])) problem_operand.refuse("ub", "no smaller than problem.lb");
  }
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu values -1 (real) or 1 (integer)", n);
  problem.types = problem_operand.column("types", n, requirement, is_parameter_type);
  problem.fun_outputs = static_cast<int>(problem_operand.number("outputs", "0 (told by fun at its first evaluation), 1, 2 or 3", is_fun_outputs));
  problem.as_row = problem_operand.flag("asRow");
  problem.errors_as_invalid = problem_operand.flag("errorsAsInvalid");
  // problem.constraints (optional): nonlcon and its tolerance
  const mxArray* nonlcon = nullptr;
  if (mxGetField(prhs[2], 0, "constraints") != nullptr) {
    const StructOperand constraints(command, "problem.constraints", problem_operand.field("constraints"));
    nonlcon = constraints.field("nonlcon");
    if (!is_function_handle(nonlcon)) constraints.refuse("nonlcon", "a function handle");
    problem.constraint_tolerance =
        constraints.number("tolerance", "a finite real double scalar >= 0", is_finite_non_negative);
    if (problem.fun_outputs == 3) problem_operand.refuse("outputs", "0, 1 or 2 with constraints");
  }

  const StructOperand limits_operand(command, "limits", prhs[3]);
  SearchLimits limits;
  limits.max_evaluations =
      limits_operand.number("maxEvaluations", "a real double scalar >= 0 (Inf for none)", is_non_negative);
  limits.max_time = limits_operand.number("maxTime", "a real double scalar >= 0 (Inf for none)", is_non_negative);
  limits.elapsed = limits_operand.number("elapsed", "a finite real double scalar >= 0", is_finite_non_negative);
  limits.objective_limit =
      limits_operand.number("objectiveLimit", "a real double scalar, not NaN (-Inf for none)", is_not_nan);
  const mxArray* const progress = limits_operand.field("progress");
  const bool has_progress = is_function_handle(progress);
  if (!has_progress && mxGetNumberOfElements(progress) != 0) {
    limits_operand.refuse("progress", "a function handle or []");
  }
  limits.progress_every =
      limits_operand.number("progressEvery", "a finite real double scalar >= 0", is_finite_non_negative);
  limits.progress_at_best = limits_operand.flag("progressAtBest");

  GatewayModuleState& state = module_state();
  const long id = state.next_search_id;
  state.search_calls[id] =
      std::make_shared<SearchCall>(prhs[1], has_progress ? progress : nullptr, std::move(problem), limits, nonlcon);
  state.next_search_id = id + 1;
  plhs[0] = new_scalar(static_cast<double>(id)).release();
}

void anneal_command(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search anneal";
  if (nrhs != 3) refuse_operand(command, "it expects the record id and start.");
  const std::shared_ptr<SearchCall> call = free_record_of(command, prhs[1]);
  const std::size_t n = call->dimension();

  const StructOperand start_operand(command, "start", prhs[2]);
  AnnealStart start;
  char requirement[96];
  std::snprintf(requirement, sizeof requirement, "a real double column of %zu finite values", n);
  start.x0 = start_operand.column("x0", n, requirement, is_finite);
  start.share = start_operand.number("share", "a real double scalar >= 0 (Inf for none)", is_non_negative);
  const double seed = start_operand.number("seed", "a real double scalar whose integer part fits a long",
                                           [](double value) { return truncates_into_long(value); });
  start.seed = truncate_to_long(seed);
  const mxArray* const engine = start_operand.field("engine");
  if (mxIsStruct(engine) && mxGetNumberOfElements(engine) == 1) {
    start.given = given_options_of(engine);
  } else if (mxGetNumberOfElements(engine) != 0) {
    start_operand.refuse("engine", "a 1x1 struct of engine options (\"set\" names) or []");
  }
  start.trace_file = start_operand.trace_file("traceFile");

  const AnnealOutcome outcome = anneal_through_record(*call, start);
  plhs[0] = anneal_outcome_struct(outcome, n).release();
}

void evaluate_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search evaluate";
  if (nrhs != 3) refuse_operand(command, "it expects the record id and X.");
  const std::shared_ptr<SearchCall> call = free_record_of(command, prhs[1]);
  const std::size_t n = call->dimension();
  const mxArray* const points = prhs[2];
  const bool no_points = mxGetNumberOfElements(points) == 0 && is_real_double(points);
  if (!no_points && (!is_real_double(points) || mxGetM(points) != n)) {
    char what[128];
    std::snprintf(what, sizeof what, "X must be a real double matrix of %zu rows, one point per column.", n);
    refuse_operand(command, what);
  }
  const std::size_t count = no_points ? 0 : mxGetN(points);
  // fun is called inside the box only: a point outside it is a fault of the
  // caller, refused before anything is evaluated.
  for (std::size_t k = 0; k < count; ++k) {
    const double* const x = mxGetPr(points) + k * n;
    if (call->inside_box(x)) continue;
    const std::vector<double>& lower = call->problem().lower;
    const std::vector<double>& upper = call->problem().upper;
    std::size_t i = 0;
    while (x[i] >= lower[i] && x[i] <= upper[i]) ++i;
    char what[224];
    std::snprintf(what, sizeof what, "column %zu of X lies outside the box: X(%zu,%zu) = %.17g, not in [%.17g, %.17g].",
                  k + 1, i + 1, k + 1, x[i], lower[i], upper[i]);
    refuse_operand(command, what);
  }
  HostArray costs = new_double_array(1, count);
  HostArray feasible = nlhs >= 2 ? HostArray(mxCreateLogicalMatrix(1, count)) : HostArray();
  std::size_t evaluated = 0;
  {
    // Whatever fun and progress do to "set", "reset" and the trace name
    // during the batch is taken back when it ends, however it ends.
    const PersistentOptionsGuard guard;
    // A stop request from before the batch is not one of its evaluations.
    module_state().options_record->Immediate_Exit = 0;
    const SearchCall::EvaluationSession session(*call, nullptr);
    double* const f = mxGetPr(costs.get());
    mxLogical* const flags = feasible ? mxGetLogicals(feasible.get()) : nullptr;
    for (; evaluated < count; ++evaluated) {
      Evaluation result;
      if (!call->evaluate(mxGetPr(points) + evaluated * n, result)) break;
      f[evaluated] = result.usable ? result.cost : INFINITY;
      if (flags != nullptr) flags[evaluated] = result.feasible;
    }
  }
  // A stop that left points of the batch unevaluated unwinds the caller's
  // local search; the evaluations made are in the record. A stop reached by
  // the last point is seen by the next batch.
  if (evaluated < count) {
    char message[256];
    std::snprintf(message, sizeof message,
                  "The call was stopped before every point of the batch was evaluated (%s: %s); %zu of its %zu points "
                  "were evaluated.",
                  stop_name(call->stop()), stop_description(call->stop()), evaluated, count);
    throw IdentifiedError("vorlin:searchStop", message);
  }
  plhs[0] = costs.release();
  if (nlhs >= 2) plhs[1] = feasible.release();
  if (nlhs >= 3) plhs[2] = state_struct(*call).release();
}

void restarts_command(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) refuse_operand("search restarts", "it expects the record id and plan.");
  plhs[0] = restarts_through_record(*free_record_of("search restarts", prhs[1]), prhs[2]).release();
}

void evolve_command(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) refuse_operand("search evolve", "it expects the record id and plan.");
  plhs[0] = evolve_through_record(*free_record_of("search evolve", prhs[1]), prhs[2]).release();
}

// "search state", and "search close", which frees the record afterwards.
void state_command(const char* command, mxArray* plhs[], int nrhs, const mxArray* prhs[], bool close) {
  if (nrhs != 2) refuse_operand(command, "it expects the record id.");
  const std::shared_ptr<SearchCall> call = record_of(command, prhs[1]);
  plhs[0] = state_struct(*call).release();
  if (close) module_state().search_calls.erase(record_id_of(command, prhs[1]));
}

// The constraint layer of a constrained search's record.
ConstraintLayer& constraints_of(const char* command, SearchCall& call) {
  ConstraintLayer* const layer = call.constraints();
  if (layer == nullptr) refuse_operand(command, "the search record has no constraints.");
  return *layer;
}

HostArray column_or_empty(const std::vector<double>& values, bool has_values) {
  HostArray column = new_double_array(has_values ? values.size() : 0, has_values ? 1 : 0);
  if (has_values && !values.empty()) std::copy(values.begin(), values.end(), mxGetPr(column.get()));
  return column;
}

HostArray double_block(const std::vector<double>& values, std::size_t rows, std::size_t columns) {
  HostArray block = new_double_array(rows, columns);
  if (!values.empty()) std::copy(values.begin(), values.end(), mxGetPr(block.get()));
  return block;
}

//   layer = vorlin('search constraints', id)
// the sizes of c and ceq (cCount, ceqCount: 0 until nonlcon first answered),
// the best feasible point (bestX, [] for none; bestF, bestViolation: NaN)
// and the least infeasible point (leastX, [] for none; leastF NaN,
// leastViolation Inf): the smallest max([0; c; |ceq|]) among points with a
// usable cost, the lower cost among equal ones.
void constraints_command(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search constraints";
  if (nrhs != 2) refuse_operand(command, "it expects the record id.");
  const std::shared_ptr<SearchCall> call = record_of(command, prhs[1]);
  const ConstraintLayer& layer = constraints_of(command, *call);
  static const char* const names[] = {"cCount", "ceqCount", "bestX",  "bestF",
                                      "bestViolation", "leastX", "leastF", "leastViolation"};
  OutputStruct state(names);
  state.set("cCount", static_cast<double>(layer.c_count()));
  state.set("ceqCount", static_cast<double>(layer.ceq_count()));
  state.set("bestX", column_or_empty(layer.best_x(), layer.has_best()));
  state.set("bestF", layer.best_f());
  state.set("bestViolation", layer.best_violation());
  state.set("leastX", column_or_empty(layer.least_x(), layer.has_least()));
  state.set("leastF", layer.least_f());
  state.set("leastViolation", layer.least_violation());
  plhs[0] = state.release().release();
}

//   points = vorlin('search take', id)
// the points evaluated since the last take, oldest first (at most the latest
// 4 * (n + 1) + 16): x (n-by-k), f (1-by-k, fun's costs), c and ceq (a
// column per point), violation (1-by-k, max([0; c; |ceq|])) and feasible.
void take_command(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search take";
  if (nrhs != 2) refuse_operand(command, "it expects the record id.");
  const std::shared_ptr<SearchCall> call = record_of(command, prhs[1]);
  ConstraintLayer& layer = constraints_of(command, *call);
  const RecentPoints points = layer.take();
  const std::size_t k = points.count;
  static const char* const names[] = {"x", "f", "c", "ceq", "feasible", "violation"};
  OutputStruct taken(names);
  taken.set("x", double_block(points.x, call->dimension(), k));
  taken.set("f", double_block(points.f, 1, k));
  taken.set("c", double_block(points.c, layer.c_count(), k));
  taken.set("ceq", double_block(points.ceq, layer.ceq_count(), k));
  HostArray feasible(mxCreateLogicalMatrix(1, k));
  for (std::size_t j = 0; j < k; ++j) mxGetLogicals(feasible.get())[j] = points.feasible[j] ? 1 : 0;
  taken.set("feasible", std::move(feasible));
  taken.set("violation", double_block(points.violation, 1, k));
  plhs[0] = taken.release().release();
}

void discard_command(int, mxArray*[], int nrhs, const mxArray* prhs[]) {
  const char* const command = "search discard";
  if (nrhs != 2) refuse_operand(command, "it expects the record id.");
  module_state().search_calls.erase(record_id_of(command, prhs[1]));
}

}  // namespace

bool search_command(const char* cmd, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (std::strcmp(cmd, "search open") == 0) {
    open_command(nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search anneal") == 0) {
    with_identified_errors(anneal_command, nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search restarts") == 0) {
    with_identified_errors(restarts_command, nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search evaluate") == 0) {
    with_identified_errors(evaluate_command, nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search evolve") == 0) {
    with_identified_errors(evolve_command, nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search polish") == 0) {
    with_identified_errors(polish_command, nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search derivatives") == 0) {
    with_identified_errors(derivatives_command, nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search state") == 0) {
    state_command("search state", plhs, nrhs, prhs, false);
  } else if (std::strcmp(cmd, "search close") == 0) {
    state_command("search close", plhs, nrhs, prhs, true);
  } else if (std::strcmp(cmd, "search constraints") == 0) {
    constraints_command(nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search take") == 0) {
    take_command(nlhs, plhs, nrhs, prhs);
  } else if (std::strcmp(cmd, "search discard") == 0) {
    discard_command(nlhs, plhs, nrhs, prhs);
  } else {
    return false;
  }
  return true;
}

}  // namespace gateway
