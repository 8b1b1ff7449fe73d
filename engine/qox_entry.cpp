// The engine entry: one whole minimisation, from the working memory and the
// trace through set-up and the annealing loop to exit processing. Every
// resource the run takes is owned by an object of this frame, so a run that
// is unwound by an error thrown from the cost function releases them too.
#include "annealing_loop.h"
#include "qox.h"
#include "record_view.h"
#include "run_context.h"
#include "run_memory.h"
#include "run_setup.h"
#include "trace_destination.h"

namespace {

// Every pointer that set-up reads or hands on before the options check could
// report it. Curvature is needed only when curvatures can be computed.
bool arguments_are_usable(const RunArguments& in) {
  if (in.OPTIONS == nullptr || in.OPTIONS->Qox_Out_File == nullptr) return false;
  if (in.user_cost_function == nullptr || in.user_random_generator == nullptr || in.seed == nullptr) return false;
  if (in.parameter_initial_final == nullptr || in.parameter_minimum == nullptr || in.parameter_maximum == nullptr)
    return false;
  if (in.tangents == nullptr || in.number_parameters == nullptr || in.parameter_type == nullptr) return false;
  if (in.valid_state_generated_flag == nullptr || in.exit_status == nullptr) return false;
  return in.curvature != nullptr || in.OPTIONS->Curvature_0 == TRUE;
}

// The options check reports the null pointers on standard output only; no
// trace is opened and no counter moves.
double refuse_unusable_arguments(const RunArguments& in) {
  qox_test_qox_options(in.seed, in.parameter_initial_final, in.parameter_minimum, in.parameter_maximum, in.tangents,
                       in.curvature, in.number_parameters, in.parameter_type, in.valid_state_generated_flag,
                       in.exit_status, nullptr, in.OPTIONS);
  if (in.exit_status != nullptr) *in.exit_status = INVALID_USER_INPUT;
  return -1.0;
}

void finish_run(RunContext& run) {
  const RunArguments& in = run.in;
  RunMemory& mem = run.mem;
  qox_exit(in.user_cost_function, &run.final_cost, in.parameter_initial_final, in.parameter_minimum,
           in.parameter_maximum, in.tangents, in.curvature, mem.maximum_tangent, mem.current_cost_temperature,
           mem.initial_user_parameter_temp, mem.current_user_parameter_temp, mem.accepted_to_generated_ratio,
           in.number_parameters, in.parameter_type, in.valid_state_generated_flag, in.exit_status, mem.index_exit_v,
           mem.start_sequence, mem.number_accepted, mem.best_number_accepted_saved, mem.index_cost_acceptances,
           mem.number_generated, mem.number_invalid_generated_states, mem.index_parameter_generations,
           mem.best_number_generated_saved, mem.current_generated_state, mem.last_saved_state,
           mem.best_generated_state, run.ptr_qox_out, in.OPTIONS);
}

}  // namespace

double qox(qox_cost_function user_cost_function, qox_random_generator user_random_generator, long* seed,
           double* parameter_initial_final, double* parameter_minimum, double* parameter_maximum, double* tangents,
           double* curvature, long* number_parameters, int* parameter_type, int* valid_state_generated_flag,
           int* exit_status, USER_DEFINES* OPTIONS) {
  const RunArguments arguments{user_cost_function, user_random_generator, seed,
                               parameter_initial_final, parameter_minimum, parameter_maximum,
                               tangents, curvature, number_parameters,
                               parameter_type, valid_state_generated_flag, exit_status,
                               OPTIONS};
  if (!arguments_are_usable(arguments)) return refuse_unusable_arguments(arguments);

  // Declared first, so that it restores the record after everything else of
  // the run is released.
  const RecordViewKeeper record_view(OPTIONS, TraceDestination::a_run_is_under_way());

  RunMemory memory(*number_parameters);
  if (!memory.obtain(1, 20)) {
    *exit_status = ALLOCATION_FAILED;
    return -1.0;
  }

  // A stop request left over from before the run has no effect.
  OPTIONS->Immediate_Exit = FALSE;

  TraceDestination trace;
  if (!trace.open(OPTIONS->Qox_Out_File)) {
    *exit_status = TRACE_OPEN_FAILED;
    return -1.0;
  }
  print_qox_options(trace.stream(), OPTIONS);
  std::fflush(trace.stream());

  RunContext run(arguments, memory, trace.stream());
  const SetupOutcome setup = set_up_run(run);
  if (setup == SetupOutcome::allocation_failed) {
    // The trace is closed and qox_open cleared as at the end of any run.
    *exit_status = ALLOCATION_FAILED;
    return -1.0;
  }
  if (setup == SetupOutcome::ready_for_loop) run_annealing_loop(run);

  finish_run(run);
  trace.close();
  return run.final_cost;
}
