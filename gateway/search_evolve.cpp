// "search evolve" (search_evolve.h): the plan operand read, the strategy
// run with the record as its evaluator, and the result struct.
#include "search_evolve.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "evolution_strategy.h"
#include "gateway_error.h"
#include "gateway_state.h"
#include "option_snapshot.h"

namespace gateway {
namespace {

const char* const COMMAND = "search evolve";

[[noreturn]] void refuse_plan(const char* field, const char* requirement) {
  char message[256];
  std::snprintf(message, sizeof message, "Error: '%s': plan.%s must be %s.", COMMAND, field, requirement);
  raise_gateway_error(message);
}

const mxArray* plan_field(const mxArray* plan, const char* field) {
  const mxArray* const value = mxGetField(plan, 0, field);
  if (value == nullptr) {
    char message[160];
    std::snprintf(message, sizeof message, "Error: '%s': plan.%s is missing.", COMMAND, field);
    raise_gateway_error(message);
  }
  return value;
}

bool is_real_double_scalar(const mxArray* value) {
  return mxIsDouble(value) && !mxIsComplex(value) && !mxIsSparse(value) && mxGetNumberOfElements(value) == 1;
}

double plan_number(const mxArray* plan, const char* field, const char* requirement, bool (*accept)(double)) {
  const mxArray* const value = plan_field(plan, field);
  if (!is_real_double_scalar(value) || !accept(mxGetScalar(value))) refuse_plan(field, requirement);
  return mxGetScalar(value);
}

evolution::Plan read_plan(const SearchCall& call, const mxArray* operand) {
  if (!mxIsStruct(operand) || mxGetNumberOfElements(operand) != 1) {
    char message[128];
    std::snprintf(message, sizeof message, "Error: '%s': plan must be a 1x1 struct.", COMMAND);
    raise_gateway_error(message);
  }
  evolution::Plan plan;
  plan.budget = plan_number(operand, "budget", "a whole number >= 0 or Inf",
                            [](double v) { return v >= 0.0 && (v == std::floor(v) || v == INFINITY); });
  plan.first_restart = static_cast<int>(plan_number(operand, "firstRestart", "a whole number from 0 to 40",
                                                    [](double v) { return v >= 0.0 && v <= 40.0 && v == std::floor(v); }));
  plan.seed = plan_number(operand, "seed", "a finite real double scalar", [](double v) { return std::isfinite(v); });
  plan.best_before = plan_number(operand, "bestF", "a real double scalar (NaN for none)", [](double) { return true; });
  const mxArray* const x0 = plan_field(operand, "x0");
  const std::size_t n = call.dimension();
  if (mxGetNumberOfElements(x0) != 0 || !mxIsDouble(x0)) {
    char requirement[96];
    std::snprintf(requirement, sizeof requirement, "[] or a real double column of %zu values inside the box", n);
    if (!mxIsDouble(x0) || mxIsComplex(x0) || mxIsSparse(x0) || mxGetM(x0) != n || mxGetN(x0) != 1 ||
        !call.inside_box(mxGetPr(x0))) {
      refuse_plan("x0", requirement);
    }
    plan.x0.assign(mxGetPr(x0), mxGetPr(x0) + n);
  }
  return plan;
}

// One generation through the record, as one batch of "search evaluate"
// makes it: a stop request from before the batch is not one of its
// evaluations. The caller holds the evaluation session and the guard of
// the persistent options for the whole phase: whatever fun and progress do
// to "set", "reset" and the trace name is taken back when the phase ends.
std::size_t evaluate_batch(SearchCall& call, const double* points, std::size_t count, double* costs) {
  const std::size_t n = call.dimension();
  module_state().options_record->Immediate_Exit = 0;
  std::size_t evaluated = 0;
  for (; evaluated < count; ++evaluated) {
    Evaluation result;
    if (!call.evaluate(points + evaluated * n, result)) break;
    costs[evaluated] = result.usable ? result.cost : INFINITY;
  }
  return evaluated;
}

HostArray scalar(double value) {
  HostArray array = new_double_array(1, 1);
  *mxGetPr(array.get()) = value;
  return array;
}

}  // namespace

HostArray evolve_through_record(SearchCall& call, const mxArray* plan_operand) {
  const evolution::Plan plan = read_plan(call, plan_operand);
  evolution::Box box;
  box.lower = call.problem().lower;
  box.upper = call.problem().upper;
  for (double type : call.problem().types) box.integer.push_back(type > 0.0);
  evolution::Outcome outcome;
  {
    const PersistentOptionsGuard guard;
    const SearchCall::EvaluationSession session(call, nullptr);
    outcome = evolution::evolve(box, plan, [&call](const double* points, std::size_t count, double* costs) {
      return evaluate_batch(call, points, count, costs);
    });
  }

  static const char* const phase_names[] = {"start",        "seed",           "evaluations", "best",
                                            "engineStatus", "polishEvaluations", "polishBest", "bestSoFar"};
  const std::size_t runs = outcome.runs.size();
  HostArray phases(mxCreateStructMatrix(runs == 0 ? 0 : 1, runs, 8, const_cast<const char**>(phase_names)));
  for (std::size_t k = 0; k < runs; ++k) {
    const evolution::RunSummary& run = outcome.runs[k];
    mxArray* const phase = phases.get();
    const mwIndex at = static_cast<mwIndex>(k);
    mxSetField(phase, at, "start", mxCreateString("evolution"));
    mxSetField(phase, at, "seed", scalar(plan.seed).release());
    mxSetField(phase, at, "evaluations", scalar(run.evaluations).release());
    mxSetField(phase, at, "best", scalar(run.best).release());
    mxSetField(phase, at, "engineStatus", scalar(NAN).release());
    mxSetField(phase, at, "polishEvaluations", scalar(0.0).release());
    mxSetField(phase, at, "polishBest", scalar(NAN).release());
    mxSetField(phase, at, "bestSoFar", scalar(run.best_so_far).release());
  }
  const char* stop = "";
  if (outcome.stopped) stop = call.stopped() ? stop_name(call.stop()) : "MaxFunctionEvaluations";
  static const char* const names[] = {"used", "stop", "phases"};
  HostArray result(mxCreateStructMatrix(1, 1, 3, const_cast<const char**>(names)));
  mxSetField(result.get(), 0, "used", scalar(outcome.used).release());
  mxSetField(result.get(), 0, "stop", mxCreateString(stop));
  mxSetField(result.get(), 0, "phases", phases.release());
  return result;
}

}  // namespace gateway
