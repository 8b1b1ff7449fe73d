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
#include "search_operands.h"

namespace gateway {
namespace {

// Turns a plan struct into a bounded evolution run whose costs all come from one search record,
// and packs the outcome as a result struct. The plan is checked in full before anything is
// evaluated. The strategy then calls back with whole batches of points, and a batch that comes
// back short carries a stop of the record to it. One options guard and one evaluation session span
// all the batches.
const char* const COMMAND = "search evolve";

evolution::Plan read_plan(const SearchCall& call, const mxArray* operand) {
  const StructOperand fields(COMMAND, "plan", operand);
  evolution::Plan plan;
  // NaN fails v >= 0.0, so it is refused along with negative and fractional budgets.
  plan.budget = fields.number("budget", "a whole number >= 0 or Inf",
                              [](double v) { return v >= 0.0 && (v == std::floor(v) || v == INFINITY); });
  plan.first_restart = static_cast<int>(fields.number("firstRestart", "a whole number from 0 to 40",
                                                      [](double v) { return v >= 0.0 && v <= 40.0 && v == std::floor(v); }));
  plan.seed = fields.number("seed", "a finite real double scalar", [](double v) { return std::isfinite(v); });
  // Any value passes, NaN and Inf included, but number() still insists on a real double scalar.
  plan.best_before = fields.number("bestF", "a real double scalar (NaN for none)", [](double) { return true; });
  const mxArray* const x0 = fields.field("x0");
  const std::size_t n = call.dimension();
  // An empty double of any shape leaves plan.x0 empty; an empty array of another class, such as
  // '', is refused.
  if (mxGetNumberOfElements(x0) != 0 || !mxIsDouble(x0)) {
    char requirement[96];
    std::snprintf(requirement, sizeof requirement, "[] or a real double column of %zu values inside the box", n);
    // Class and shape are tested before inside_box, which is handed a bare pointer and no length.
    if (!mxIsDouble(x0) || mxIsComplex(x0) || mxIsSparse(x0) || mxGetM(x0) != n || mxGetN(x0) != 1 ||
        !call.inside_box(mxGetPr(x0))) {
      fields.refuse("x0", requirement);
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
    // The refused point is not counted and its cost stays unwritten, so the caller may read only
    // the first evaluated costs: if the third of five points is refused, 2 is returned.
    if (!call.evaluate(points + evaluated * n, result)) break;
    // An unusable point costs Inf, so it ranks no better than a finite one.
    costs[evaluated] = result.usable ? result.cost : INFINITY;
  }
  return evaluated;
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
    // Locals are destroyed in reverse order, so the session ends before the guard, and both end
    // here even if evolve throws.
    const PersistentOptionsGuard guard;
    const SearchCall::EvaluationSession session(call, nullptr);
    outcome = evolution::evolve(box, plan, [&call](const double* points, std::size_t count, double* costs) {
      return evaluate_batch(call, points, count, costs);
    });
  }

  static const char* const phase_names[] = {"start",        "seed",           "evaluations", "best",
                                            "engineStatus", "polishEvaluations", "polishBest", "bestSoFar"};
  const std::size_t runs = outcome.runs.size();
  // Without runs the array is 0x0 but still has its fields; three runs give 1x3. The 8 must match
  // the length of phase_names.
  HostArray phases(mxCreateStructMatrix(runs == 0 ? 0 : 1, runs, 8, const_cast<const char**>(phase_names)));
  for (std::size_t k = 0; k < runs; ++k) {
    const evolution::RunSummary& run = outcome.runs[k];
    mxArray* const phase = phases.get();
    const mwIndex at = static_cast<mwIndex>(k);
    mxSetField(phase, at, "start", mxCreateString("evolution"));
    // Each run reports the seed of the whole phase, not one of its own.
    mxSetField(phase, at, "seed", new_scalar(plan.seed).release());
    // release() hands the array to the struct, which then owns it; keeping it in the HostArray too
    // would free it twice.
    mxSetField(phase, at, "evaluations", new_scalar(run.evaluations).release());
    mxSetField(phase, at, "best", new_scalar(run.best).release());
    mxSetField(phase, at, "engineStatus", new_scalar(NAN).release());
    mxSetField(phase, at, "polishEvaluations", new_scalar(0.0).release());
    mxSetField(phase, at, "polishBest", new_scalar(NAN).release());
    mxSetField(phase, at, "bestSoFar", new_scalar(run.best_so_far).release());
  }
  const char* stop = "";
  // The record's own stop takes precedence; a strategy that was stopped while the record reports
  // none is put down to the evaluation limit. Otherwise the text stays ''.
  if (outcome.stopped) stop = call.stopped() ? stop_name(call.stop()) : "MaxFunctionEvaluations";
  static const char* const names[] = {"used", "stop", "phases"};
  HostArray result(mxCreateStructMatrix(1, 1, 3, const_cast<const char**>(names)));
  mxSetField(result.get(), 0, "used", new_scalar(outcome.used).release());
  mxSetField(result.get(), 0, "stop", mxCreateString(stop));
  mxSetField(result.get(), 0, "phases", phases.release());
  return result;
}

}  // namespace gateway
