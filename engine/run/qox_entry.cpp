// The engine entry: one whole minimisation, from the working memory and the
// trace through set-up and the annealing loop to exit processing. Every
// resource the run takes is owned by an object of this frame, so a run that
// is unwound by an error thrown from the cost function releases them too.
#include "qox.h"
#include "run/annealing_loop.h"
#include "run/annealing_run.h"
#include "run/record_view.h"
#include "run/run_memory.h"
#include "run/run_setup.h"
#include "run/step_calls.h"
#include "run/trace_destination.h"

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
  count_invalid_arguments(in, nullptr);
  if (in.exit_status != nullptr) *in.exit_status = INVALID_USER_INPUT;
  return -1.0;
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
  const EnclosingRunViewRestorer record_view(OPTIONS);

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
  if (!trace.discards()) write_configuration_report(trace.stream(), OPTIONS);
  std::fflush(trace.stream());

  AnnealingRun run(arguments, memory, trace.stream(), trace.discards());
  const SetupOutcome setup = set_up_run(run);
  if (setup == SetupOutcome::allocation_failed) {
    // The trace is closed and qox_open cleared as at the end of any run.
    *exit_status = ALLOCATION_FAILED;
    return -1.0;
  }
  if (setup == SetupOutcome::ready_for_loop) run_annealing_loop(run);

  process_exit(run);
  trace.close();
  return run.final_cost;
}
