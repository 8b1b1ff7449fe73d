#include "generation_attempts.h"

namespace {

// The generator found no value inside a parameter's bounds within its draw
// limit: the candidate is incomplete and the run cannot go on.
void report_draw_limit(const RunContext& run) {
  std::fprintf(run.ptr_qox_out, "*** generate_new_state: no value inside the bounds within the draw limit ***\n");
  std::fflush(run.ptr_qox_out);
  run.set_exit_status(TOO_MANY_INVALID_STATES);
}

}  // namespace

bool make_attempts_until_valid(RunContext& run, AttemptPurpose purpose, double* cost) {
  const RunArguments& in = run.in;
  RunMemory& mem = run.mem;
  USER_DEFINES* const OPTIONS = in.OPTIONS;
  const bool acceptance_test_wanted = purpose == AttemptPurpose::loop_candidate;

  double value = 0.0;
  run.repeated_invalid_states = 0;
  for (;;) {
    *mem.number_invalid_generated_states += 1;
    if (generate_new_state(in.user_random_generator, in.seed, in.parameter_minimum, in.parameter_maximum,
                           mem.current_user_parameter_temp, in.number_parameters, in.parameter_type,
                           mem.current_generated_state, mem.last_saved_state, OPTIONS) == FALSE) {
      report_draw_limit(run);
      return false;
    }

    *in.valid_state_generated_flag = TRUE;
    OPTIONS->User_Acceptance_Flag = acceptance_test_wanted ? FALSE : TRUE;
    OPTIONS->Cost_Acceptance_Flag = FALSE;
    value = in.user_cost_function(mem.current_generated_state->parameter, in.parameter_minimum,
                               in.parameter_maximum, in.tangents, in.curvature, in.number_parameters,
                               in.parameter_type, in.valid_state_generated_flag, in.exit_status, OPTIONS);
    if (purpose != AttemptPurpose::cost_sample) mem.current_generated_state->cost = value;

    // D is fixed by the bounds and was computed at set-up; this call only judges the state.
    double dimension_unused = 0.0;
    if (cost_function_test(value, mem.current_generated_state->parameter, in.parameter_minimum,
                           in.parameter_maximum, in.number_parameters, &dimension_unused) == FALSE) {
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
