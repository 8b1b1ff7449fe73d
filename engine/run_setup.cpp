#include "run_setup.h"

#include <cmath>

#include "cost_sampling.h"
#include "generation_attempts.h"
#include "temperature_schedule.h"

namespace {

void clear_counters(RunContext& run) {
  RunMemory& mem = run.mem;
  *mem.recent_number_acceptances = 0;
  *mem.recent_number_generated = 0;
  *mem.number_generated = 0;
  *mem.best_number_generated_saved = 0;
  *mem.number_acceptances_saved = 0;
  *mem.number_accepted = 0;
  *mem.best_number_accepted_saved = 0;
  *mem.index_cost_acceptances = 0;
  run.index_cost_repeat = 0;
  run.in.OPTIONS->N_Accepted = 0;
  run.in.OPTIONS->N_Generated = 0;
  *mem.curvature_flag = FALSE;
}

void point_record_at_states(const RunContext& run) {
  USER_DEFINES* const OPTIONS = run.in.OPTIONS;
  OPTIONS->Best_Cost = &run.mem.best_generated_state->cost;
  OPTIONS->Best_Parameters = run.mem.best_generated_state->parameter;
  OPTIONS->Last_Cost = &run.mem.last_saved_state->cost;
  OPTIONS->Last_Parameters = run.mem.last_saved_state->parameter;
}

void copy_vector(const double* from, double* to, long n) {
  for (long index_v = 0; index_v < n; ++index_v) to[index_v] = from[index_v];
}

void write_parameter_table(const RunContext& run) {
  FILE* const out = run.ptr_qox_out;
  const long n = run.n();
  std::fprintf(out, "*number_parameters = %ld\n\n", n);
  std::fprintf(out, "index_v parameter_minimum parameter_maximum parameter_value parameter_type \n");
  for (long index_v = 0; index_v < n; ++index_v) {
    std::fprintf(out, " %-8ld %-*.*g \t\t %-*.*g \t %-*.*g %-7d\n", index_v, G_FIELD, G_PRECISION,
                 run.in.parameter_minimum[index_v], G_FIELD, G_PRECISION, run.in.parameter_maximum[index_v],
                 G_FIELD, G_PRECISION, run.in.parameter_initial_final[index_v], run.in.parameter_type[index_v]);
  }
  std::fprintf(out, "\n\n");
  std::fflush(out);
}

// False when the options check found invalid input; the run then ends.
bool options_are_valid(const RunContext& run) {
  const RunArguments& in = run.in;
  const int invalid = qox_test_qox_options(in.seed, in.parameter_initial_final, in.parameter_minimum,
                                           in.parameter_maximum, in.tangents, in.curvature, in.number_parameters,
                                           in.parameter_type, in.valid_state_generated_flag, in.exit_status,
                                           run.ptr_qox_out, in.OPTIONS);
  if (invalid <= 0) return true;
  std::fprintf(run.ptr_qox_out, "total number invalid OPTIONS = %d\n", invalid);
  std::fflush(run.ptr_qox_out);
  run.set_exit_status(INVALID_USER_INPUT);
  return false;
}

// The initial cost temperature: the mean absolute cost of Number_Cost_Samples
// states, or, for a value below -1, the standard deviation of that many.
bool sample_initial_cost_temperature(RunContext& run) {
  USER_DEFINES* const OPTIONS = run.in.OPTIONS;
  const int number_cost_samples = OPTIONS->Number_Cost_Samples;
  const bool deviation_mode = number_cost_samples < -1;
  // In long: the negation of the smallest int does not fit an int.
  const long m = deviation_mode ? -static_cast<long>(number_cost_samples) : static_cast<long>(number_cost_samples);
  double sum = 0.0;
  double sum_of_squares = 0.0;
  OPTIONS->Locate_Cost = LOCATE_INITIAL_COST_TEMPERATURE;

  for (long sample = 0; sample < m; ++sample) {
    double c = 0.0;
    if (!draw_cost_sample(run, &c)) return false;
    if (deviation_mode) {
      sum += c;
      sum_of_squares += c * c;
    } else {
      sum += std::fabs(c);
    }
  }

  const double estimate =
      deviation_mode ? cost_deviation_estimate(sum, sum_of_squares, m) : sum / static_cast<double>(m);
  *run.mem.current_cost_temperature = estimate;
  *run.mem.initial_cost_temperature = estimate;
  OPTIONS->Cost_Temp_Init = estimate;
  OPTIONS->Cost_Temp_Curr = estimate;

  // A NaN estimate compares false and is kept.
  if (std::fabs(estimate) <= 1.0e-18) {
    *run.mem.current_cost_temperature = 2.718;
    *run.mem.initial_cost_temperature = 2.718;
    std::fprintf(run.ptr_qox_out, "*** invalid too small cost temp = %g, set to = %g ***\n", estimate, 2.718);
    std::fflush(run.ptr_qox_out);
  }
  return true;
}

bool settle_initial_state(RunContext& run) {
  const RunArguments& in = run.in;
  USER_DEFINES* const OPTIONS = in.OPTIONS;
  STATE* const current = run.mem.current_generated_state;
  OPTIONS->Locate_Cost = LOCATE_INITIAL_COST_VALUE;

  if (OPTIONS->User_Initial_Parameters == TRUE) {
    *in.valid_state_generated_flag = TRUE;
    OPTIONS->User_Acceptance_Flag = TRUE;
    OPTIONS->Cost_Acceptance_Flag = FALSE;
    current->cost = in.user_cost_function(current->parameter, in.parameter_minimum, in.parameter_maximum,
                                          in.tangents, in.curvature, in.number_parameters, in.parameter_type,
                                          in.valid_state_generated_flag, in.exit_status, OPTIONS);
    double dimension_unused = 0.0;
    if (cost_function_test(current->cost, current->parameter, in.parameter_minimum, in.parameter_maximum,
                           in.number_parameters, &dimension_unused) == FALSE) {
      run.set_exit_status(INVALID_COST_FUNCTION);
      return false;
    }
    if (*in.valid_state_generated_flag == 0) {
      std::fprintf(run.ptr_qox_out, "user's initial parameters generated FALSE *valid_state_generated_flag\n");
    }
    return true;
  }

  // A random valid state around the caller's point; the invalid count goes
  // on from the last cost sample.
  OPTIONS->Sequential_Parameters = sequential_restart(*run.mem.start_sequence);
  double cost = 0.0;
  return make_attempts_until_valid(run, AttemptPurpose::initial_state, &cost);
}

void write_scales(const RunContext& run) {
  FILE* const out = run.ptr_qox_out;
  std::fprintf(out, "temperature_scale = %*.*g\n", G_FIELD, G_PRECISION, run.temperature_scale);
  std::fprintf(out, "temperature_scale_parameters[0] = %*.*g\n", G_FIELD, G_PRECISION,
               run.mem.temperature_scale_parameters[0]);
  std::fprintf(out, "*temperature_scale_cost = %*.*g\n", G_FIELD, G_PRECISION, *run.mem.temperature_scale_cost);
  std::fprintf(out, "\n\n");
}

}  // namespace

void write_state_report(const RunContext& run) {
  const RunArguments& in = run.in;
  RunMemory& mem = run.mem;
  print_state_with_line_end(in.parameter_minimum, in.parameter_maximum, in.tangents, in.curvature,
                            mem.current_cost_temperature, mem.current_user_parameter_temp,
                            mem.accepted_to_generated_ratio, in.number_parameters, mem.curvature_flag,
                            mem.number_accepted, mem.index_cost_acceptances, mem.number_generated,
                            mem.number_invalid_generated_states, mem.last_saved_state, mem.best_generated_state,
                            run.ptr_qox_out, in.OPTIONS);
}

SetupOutcome set_up_run(RunContext& run) {
  const RunArguments& in = run.in;
  RunMemory& mem = run.mem;
  USER_DEFINES* const OPTIONS = in.OPTIONS;
  const long n = run.n();

  clear_counters(run);

  if (!mem.obtain(21, 23)) return SetupOutcome::allocation_failed;
  point_record_at_states(run);

  if (!mem.obtain(24, 26)) return SetupOutcome::allocation_failed;
  for (long index_v = 0; index_v < n; ++index_v) {
    mem.initial_user_parameter_temp[index_v] = OPTIONS->Initial_Parameter_Temperature;
    mem.current_user_parameter_temp[index_v] = OPTIONS->Initial_Parameter_Temperature;
  }
  if (!mem.obtain(27, 27)) return SetupOutcome::allocation_failed;

  copy_vector(in.parameter_initial_final, mem.current_generated_state->parameter, n);
  copy_vector(in.parameter_initial_final, mem.last_saved_state->parameter, n);

  OPTIONS->Random_Seed = in.seed;
  OPTIONS->User_Acceptance_Flag = TRUE;
  OPTIONS->Cost_Acceptance_Flag = FALSE;
  std::fprintf(run.ptr_qox_out, "Initial Random Seed = %ld\n\n", *in.seed);

  *mem.start_sequence = OPTIONS->Sequential_Parameters;
  write_parameter_table(run);

  // Only D is wanted from this call, not its verdict.
  cost_function_test(mem.current_generated_state->cost, mem.current_generated_state->parameter,
                     in.parameter_minimum, in.parameter_maximum, in.number_parameters, &run.xnumber_parameters);
  set_temperature_scales(run);
  for (long index_v = 0; index_v < n; ++index_v) mem.index_parameter_generations[index_v] = 1;

  if (!options_are_valid(run)) return SetupOutcome::run_ended;
  if (!sample_initial_cost_temperature(run)) return SetupOutcome::run_ended;

  // Undo what the sampling left in the candidate.
  copy_vector(in.parameter_initial_final, mem.current_generated_state->parameter, n);
  copy_vector(in.parameter_initial_final, mem.last_saved_state->parameter, n);
  copy_vector(in.parameter_initial_final, mem.best_generated_state->parameter, n);

  if (!settle_initial_state(run)) return SetupOutcome::run_ended;

  copy_vector(mem.current_generated_state->parameter, mem.last_saved_state->parameter, n);
  mem.last_saved_state->cost = mem.current_generated_state->cost;
  copy_vector(mem.current_generated_state->parameter, mem.best_generated_state->parameter, n);
  mem.best_generated_state->cost = mem.current_generated_state->cost;

  *mem.accepted_to_generated_ratio = 1.0;
  *mem.curvature_flag = FALSE;

  write_scales(run);
  write_state_report(run);
  return SetupOutcome::ready_for_loop;
}
