// The annealing run of a search record: its bridge, the engine's options
// for the run, and the closing block of a trace that the record ended.
#include "search_anneal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine_run.h"
#include "gateway_error.h"
#include "gateway_state.h"
#include "host_resources.h"
#include "option_snapshot.h"
#include "option_table.h"
#include "qox.h"
#include "search_operands.h"

namespace gateway {
namespace {

// The engine's options for one run: the option table's defaults, whatever
// "set" holds, so that the run depends on its operands only; then the
// fitted options, and each given one as "set" takes it.
void apply_engine_options(const AnnealStart& start) {
  reset_options();
  GatewayModuleState& state = module_state();
  const OptionPlaces places{state.settings, *state.options_record};
  for (const FittedOption& option : start.fitted) store_option_number(*option.row, places, option.value);
  store_given_options(start.given, places, start.command, start.given_operand);
}

// Ends the trace of a run that the record ended from outside the engine,
// which therefore wrote no exit report, with a block the trace reader knows.
void close_trace_of_ended_run(const char* trace_file, const char* reason, long evaluations) {
  char block[256];
  std::snprintf(block, sizeof block,
                "\n\n\n  ENDED_BY_CALLER exit_status = %d\n vorlin_minimize ended this run: %s after %ld evaluations\n",
                ENDED_BY_CALLER, reason, evaluations);
  qox_append_to_trace(trace_file, block);
}

}  // namespace

std::vector<GivenOption> given_options_of(const mxArray* engine) {
  std::vector<GivenOption> given;
  if (engine == nullptr) return given;
  const int fields = mxGetNumberOfFields(engine);
  given.reserve(static_cast<std::size_t>(fields));
  for (int k = 0; k < fields; ++k) {
    const char* const name = mxGetFieldNameByNumber(engine, k);
    given.push_back(GivenOption{name, listed_option_row(name), mxGetFieldByNumber(engine, 0, k)});
  }
  return given;
}

void store_given_options(const std::vector<GivenOption>& given, const OptionPlaces& places, const char* command,
                         const char* operand) {
  for (const GivenOption& option : given) {
    try {
      if (option.row == nullptr) raise_gateway_error("Error: The option name is invalid.");
      store_option_value(*option.row, places, option.value);
    } catch (const GatewayError& error) {
      const char* reason = error.what();
      if (std::strncmp(reason, "Error: ", 7) == 0) reason += 7;
      char message[256];
      std::snprintf(message, sizeof message, "Error: '%s': %s.%.60s: %s", command, operand, option.name, reason);
      raise_gateway_error(message);
    }
  }
}

double search_cost_function(double* x, double*, double*, double*, double*, long*, int*, int* cost_flag, int*,
                            USER_DEFINES*) {
  SearchCall& call = *innermost_cost_call().search;
  if (!call.inside_box(x)) {
    *cost_flag = 0;
    return call.pass_over_point_outside_box();
  }
  Evaluation result;
  if (!call.evaluate(x, result)) throw EndAnnealingRun();
  *cost_flag = result.usable ? 1 : 0;
  // A stop after the evaluation (the objective limit, a stop request of the
  // progress function) ends the run before the engine sees the result.
  if (call.stopped()) throw EndAnnealingRun();
  return call.run()->reported_cost;
}

AnnealOutcome anneal_through_record(SearchCall& call, const AnnealStart& start) {
  AnnealOutcome outcome;
  outcome.seed = start.seed;
  const std::size_t n = call.dimension();
  outcome.best_x.assign(n, 0.0);
  // Nothing can be evaluated: no engine run, no trace.
  if (!call.may_evaluate()) {
    outcome.ended = stop_name(call.stop());
    return outcome;
  }
  if (!(start.share > 0.0)) {
    outcome.ended = "share";
    return outcome;
  }

  // Everything the run changes in the module is put back when it ends.
  const PersistentOptionsGuard guard;
  apply_engine_options(start);
  GatewayModuleState& state = module_state();
  state.settings.rand_seed = start.seed;
  USER_DEFINES& options = *state.options_record;
  std::snprintf(options.Qox_Out_File, QOX_OUT_FILE_SIZE, "%s", start.trace_file.c_str());
  options.Curvature_0 = TRUE;

  const SearchProblem& problem = call.problem();
  EngineRunBlocks blocks;
  blocks.obtain_parameter_dimension(n);
  blocks.obtain_parameter_types(problem.types.data(), n);
  HostBlock<double> engine_x = new_host_block<double>(n);
  HostBlock<double> tangents = new_host_block<double>(n);
  if (!engine_x || !tangents) raise_gateway_error("Internal Error: the annealing run cannot be allocated.");
  if (n > 0) std::copy_n(start.x0.begin(), n, engine_x.get());
  std::vector<double> lower = problem.lower;
  std::vector<double> upper = problem.upper;

  MatlabCostCall cost_call;
  cost_call.search = &call;
  cost_call.cost_function = search_cost_function;
  blocks.obtain_acceptance_places(cost_call);

  RecordRun run;
  run.share = start.share;
  run.best_x.assign(n, 0.0);
  run.cost_call = &cost_call;
  run.options = &options;

  int exit_code = 0;
  int cost_flag = 0;
  bool ended_by_record = false;
  {
    const SearchCall::EvaluationSession session(call, &run);
    try {
      run_engine(cost_call, blocks, engine_x.get(), lower.data(), upper.data(), tangents.get(), nullptr, cost_flag,
                 exit_code);
    } catch (const EndAnnealingRun&) {
      ended_by_record = true;
    }
  }
  if (ended_by_record) {
    outcome.ended = call.stopped() ? stop_name(call.stop()) : "share";
    if (start.trace_file != null_device_name()) {
      close_trace_of_ended_run(start.trace_file.c_str(),
                               call.stopped() ? outcome.ended : "its share of evaluations was spent", run.evaluations);
    }
  } else {
    outcome.engine_status = exit_code;
  }
  report_engine_outcome(exit_code);

  // A stop request of fun ends the call: the engine answered it with its
  // status 5, or the record ended the run before the engine could.
  if (!call.stopped() && (exit_code == IMMEDIATE_EXIT || options.Immediate_Exit != 0)) {
    call.set_stop(SearchStop::immediate_exit);
    if (!ended_by_record) outcome.ended = stop_name(call.stop());
  }
  outcome.engine_flag = cost_flag;
  outcome.evaluations = run.evaluations;
  outcome.generated = run.generated;
  outcome.accepted = run.accepted;
  outcome.has_best = run.has_best;
  outcome.best_cost = run.best_cost;
  outcome.best_x = run.best_x;
  return outcome;
}

HostArray anneal_outcome_struct(const AnnealOutcome& outcome, std::size_t n) {
  static const char* const names[] = {"x",         "fval",      "engineStatus", "engineFlag", "evaluations",
                                      "generated", "accepted", "seed",         "ended"};
  OutputStruct run(names);
  run.set("x", column_or_nan(outcome.best_x, outcome.has_best, n));
  run.set("fval", outcome.has_best ? outcome.best_cost : NAN);
  run.set("engineStatus", static_cast<double>(outcome.engine_status));
  run.set("engineFlag", static_cast<double>(outcome.engine_flag));
  run.set("evaluations", static_cast<double>(outcome.evaluations));
  run.set("generated", static_cast<double>(outcome.generated));
  run.set("accepted", static_cast<double>(outcome.accepted));
  run.set("seed", static_cast<double>(outcome.seed));
  run.set_text("ended", outcome.ended);
  return run.release();
}

}  // namespace gateway
