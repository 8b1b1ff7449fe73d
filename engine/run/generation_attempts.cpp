#include "run/generation_attempts.h"

#include "run/step_calls.h"

namespace {

// The generator found no value inside a parameter's bounds within its draw
// limit: the candidate is incomplete and the run cannot go on.
void report_draw_limit(const AnnealingRun& run) {
  std::fprintf(run.ptr_qox_out, "*** generate_new_state: no value inside the bounds within the draw limit ***\n");
  std::fflush(run.ptr_qox_out);
  run.set_exit_status(TOO_MANY_INVALID_STATES);
}

}  // namespace

bool make_attempts_until_valid(AnnealingRun& run, EvaluationPurpose purpose, double* cost) {
  const RunArguments& in = run.in;
  RunMemory& mem = run.mem;
  USER_DEFINES* const OPTIONS = in.OPTIONS;

  double value = 0.0;
  run.repeated_invalid_states = 0;
  for (;;) {
    *mem.number_invalid_generated_states += 1;
    if (!generate_candidate(run)) {
      report_draw_limit(run);
      return false;
    }

    value = evaluate_candidate(run, purpose);
    if (purpose != EvaluationPurpose::cost_sample) mem.current_generated_state->cost = value;

    if (!state_is_valid(run, value, mem.current_generated_state->parameter)) {
      run.set_exit_status(INVALID_COST_FUNCTION);
      return false;
    }

    // The attempt that goes over the limit ends the run even when it is valid.
    run.repeated_invalid_states += 1;
    if (run.repeated_invalid_states > OPTIONS->Limit_Invalid_Generated_States) {
      run.set_exit_status(TOO_MANY_INVALID_STATES);
      return false;
    }

    // Any non-zero flag marks the state valid.
    if (*in.valid_state_generated_flag != 0) break;
  }
  *mem.number_invalid_generated_states -= 1;
  *cost = value;
  return true;
}
