#include "run/run_setup.h"

#include <cmath>

#include "run/cost_sampling.h"
#include "run/generation_attempts.h"
#include "run/step_calls.h"
#include "run/temperature_schedule.h"

namespace {

void clear_counters(AnnealingRun& run) {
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

void point_record_at_states(const AnnealingRun& run) {
  USER_DEFINES* const OPTIONS = run.in.OPTIONS;
  OPTIONS->Best_Cost = &run.mem.best_generated_state->cost;
  OPTIONS->Best_Parameters = run.mem.best_generated_state->parameter;
  OPTIONS->Last_Cost = &run.mem.last_saved_state->cost;
  OPTIONS->Last_Parameters = run.mem.last_saved_state->parameter;
}

void copy_vector(const double* from, double* to, long n) {
  for (long index_v = 0; index_v < n; ++index_v) to[index_v] = from[index_v];
}

// Reports of set-up: none is formatted for a trace that is discarded.
void write_parameter_table(const AnnealingRun& run) {
  if (run.trace_discarded) return;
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

// Ends the run (and returns true) when the options check found invalid input.
bool stop_if_arguments_are_invalid(const AnnealingRun& run) {
  const int invalid = count_invalid_arguments(run.in, run.ptr_qox_out);
  if (invalid <= 0) return false;
  std::fprintf(run.ptr_qox_out, "total number invalid OPTIONS = %d\n", invalid);
  std::fflush(run.ptr_qox_out);
  run.set_exit_status(INVALID_USER_INPUT);
  return true;
}

// The initial cost temperature: the mean absolute cost of Number_Cost_Samples
// states, or, for a value below -1, the standard deviation of that many.
bool sample_initial_cost_temperature(AnnealingRun& run) {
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

bool settle_initial_state(AnnealingRun& run) {
  const RunArguments& in = run.in;
  USER_DEFINES* const OPTIONS = in.OPTIONS;
  STATE* const current = run.mem.current_generated_state;
  OPTIONS->Locate_Cost = LOCATE_INITIAL_COST_VALUE;

  if (OPTIONS->User_Initial_Parameters == TRUE) {
    current->cost = evaluate_candidate(run, EvaluationPurpose::initial_state);
    if (!state_is_valid(run, current->cost, current->parameter)) {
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
  return make_attempts_until_valid(run, EvaluationPurpose::initial_state, &cost);
}

void write_scales(const AnnealingRun& run) {
  if (run.trace_discarded) return;
  FILE* const out = run.ptr_qox_out;
  std::fprintf(out, "temperature_scale = %*.*g\n", G_FIELD, G_PRECISION, run.temperature_scale);
  std::fprintf(out, "temperature_scale_parameters[0] = %*.*g\n", G_FIELD, G_PRECISION,
               run.mem.temperature_scale_parameters[0]);
  std::fprintf(out, "*temperature_scale_cost = %*.*g\n", G_FIELD, G_PRECISION, *run.mem.temperature_scale_cost);
  std::fprintf(out, "\n\n");
}

}  // namespace

SetupOutcome set_up_run(AnnealingRun& run) {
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
  if (!run.trace_discarded) std::fprintf(run.ptr_qox_out, "Initial Random Seed = %ld\n\n", *in.seed);

  *mem.start_sequence = OPTIONS->Sequential_Parameters;
  write_parameter_table(run);

  run.xnumber_parameters = effective_dimension(run);
  set_temperature_scales(run);
  for (long index_v = 0; index_v < n; ++index_v) mem.index_parameter_generations[index_v] = 1;

  if (stop_if_arguments_are_invalid(run)) return SetupOutcome::run_ended;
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
