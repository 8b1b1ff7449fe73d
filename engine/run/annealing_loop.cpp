#include "run/annealing_loop.h"

#include <cmath>
#include <cstdint>

#include "run/cost_sampling.h"
#include "run/generation_attempts.h"
#include "run/step_calls.h"
#include "run/temperature_schedule.h"

namespace {

// A limit of 0 means no limit; the count must go above the limit to stop.
bool within_count_limits(const AnnealingRun& run) {
  const USER_DEFINES* const OPTIONS = run.in.OPTIONS;
  const bool acceptances_left =
      *run.mem.number_accepted <= OPTIONS->Limit_Acceptances || OPTIONS->Limit_Acceptances == 0;
  const bool generations_left =
      *run.mem.number_generated <= OPTIONS->Limit_Generated || OPTIONS->Limit_Generated == 0;
  return acceptances_left && generations_left;
}

void enter_loop(AnnealingRun& run) {
  RunMemory& mem = run.mem;
  USER_DEFINES* const OPTIONS = run.in.OPTIONS;
  *mem.number_invalid_generated_states = 0;
  *mem.recent_number_generated = 0;
  *mem.number_generated = 0;
  *mem.best_number_generated_saved = 0;
  OPTIONS->N_Generated = 0;
  const long n = run.n();
  for (long index_v = 0; index_v < n; ++index_v) {
    if (!parameter_is_fixed(run, index_v)) {
      mem.index_parameter_generations[index_v] = 1;
    }
  }
  OPTIONS->User_Acceptance_Flag = FALSE;
  OPTIONS->Cost_Acceptance_Flag = FALSE;
  // Set once: a sequential generator cycles on across iterations.
  OPTIONS->Sequential_Parameters = sequential_restart(*mem.start_sequence);
}

// False when a temperature fell below 1e-18 (the exit status says which).
// A NaN temperature passes.
bool lower_temperatures(AnnealingRun& run) {
  RunMemory& mem = run.mem;
  // One division for the whole iteration; every temperature uses the same exponent.
  const double inverse_dimension = 1.0 / run.xnumber_parameters;
  const long n = run.n();
  // Between reannealing points most parameters share their annealing index
  // and scale, and so the factor exp(-c k^(1/D)): the factor of the last
  // pair computed serves every parameter with that pair, bit for bit.
  bool have_factor = false;
  long factor_index = 0;
  std::uint64_t factor_scale = 0;
  double factor = 0.0;
  for (long index_v = 0; index_v < n; ++index_v) {
    if (parameter_is_fixed(run, index_v)) continue;
    const long index = mem.index_parameter_generations[index_v];
    const std::uint64_t scale = bits_of(mem.temperature_scale_parameters[index_v]);
    if (!have_factor || index != factor_index || scale != factor_scale) {
      factor = schedule_factor(mem.temperature_scale_parameters[index_v], static_cast<double>(index),
                               inverse_dimension);
      have_factor = true;
      factor_index = index;
      factor_scale = scale;
    }
    mem.current_user_parameter_temp[index_v] = mem.initial_user_parameter_temp[index_v] * factor;
    if (mem.current_user_parameter_temp[index_v] < 1.0e-18) {
      run.set_exit_status(P_TEMP_TOO_SMALL);
      *mem.index_exit_v = index_v;
      return false;
    }
  }

  const AnnealingRun::CostTemperatureInputs cost_inputs{bits_of(*mem.initial_cost_temperature),
                                                        bits_of(*mem.temperature_scale_cost),
                                                        bits_of(inverse_dimension), *mem.index_cost_acceptances};
  if (!run.cost_temperature_known || !(cost_inputs == run.cost_temperature_inputs)) {
    run.cost_temperature =
        scheduled_temperature(*mem.initial_cost_temperature, *mem.temperature_scale_cost,
                              static_cast<double>(*mem.index_cost_acceptances), inverse_dimension);
    run.cost_temperature_inputs = cost_inputs;
    run.cost_temperature_known = true;
  }
  *mem.current_cost_temperature = run.cost_temperature;
  run.in.OPTIONS->Cost_Temp_Init = *mem.current_cost_temperature;
  run.in.OPTIONS->Cost_Temp_Curr = *mem.current_cost_temperature;
  if (*mem.current_cost_temperature < 1.0e-18) {
    run.set_exit_status(C_TEMP_TOO_SMALL);
    return false;
  }
  return true;
}

void judge_candidate(AnnealingRun& run) {
  RunMemory& mem = run.mem;
  accept_or_reject_candidate(run);
  *mem.accepted_to_generated_ratio = static_cast<double>(*mem.recent_number_acceptances + 1) /
                                     static_cast<double>(*mem.recent_number_generated + 1);
}

// The best state is the lowest valid cost evaluated, accepted or not.
void keep_best_state(AnnealingRun& run) {
  RunMemory& mem = run.mem;
  const STATE* const candidate = mem.current_generated_state;
  STATE* const best = mem.best_generated_state;
  if (!(candidate->cost < best->cost)) return;

  run.in.OPTIONS->Locate_Cost = LOCATE_NEW_BEST_STATE;
  *mem.recent_number_acceptances = 0;
  *mem.recent_number_generated = 0;
  *mem.best_number_generated_saved = *mem.number_generated;
  *mem.best_number_accepted_saved = *mem.number_accepted;
  run.index_cost_repeat = 0;
  best->cost = candidate->cost;
  const long n = run.n();
  for (long index_v = 0; index_v < n; ++index_v) best->parameter[index_v] = candidate->parameter[index_v];
  if (run.trace_discarded) return;
  std::fprintf(run.ptr_qox_out, "best...->cost=%-*.*g  *number_accepted=%ld  *number_generated=%ld\n", G_FIELD,
               G_PRECISION, best->cost, *mem.number_accepted, *mem.number_generated);
  std::fflush(run.ptr_qox_out);
}

struct ReannealingTriggers {
  bool acceptance;
  bool generation;
  bool ratio;
  bool any() const { return acceptance || generation || ratio; }
};

ReannealingTriggers reannealing_triggers(const AnnealingRun& run) {
  const USER_DEFINES* const OPTIONS = run.in.OPTIONS;
  const RunMemory& mem = run.mem;
  ReannealingTriggers triggers{};
  // Only on the step that made the acceptance.
  triggers.acceptance = OPTIONS->Acceptance_Frequency_Modulus != 0 &&
                        *mem.number_accepted % OPTIONS->Acceptance_Frequency_Modulus == 0 &&
                        *mem.number_acceptances_saved == *mem.number_accepted;
  triggers.generation = OPTIONS->Generated_Frequency_Modulus != 0 &&
                        *mem.number_generated % OPTIONS->Generated_Frequency_Modulus == 0;
  triggers.ratio = OPTIONS->Accepted_To_Generated_Ratio > *mem.accepted_to_generated_ratio;
  return triggers;
}

// Ends the run (and returns true) when the cost has repeated at
// Maximum_Cost_Repeat reannealing points in a row without a new best state.
bool stop_if_cost_repeats(AnnealingRun& run) {
  const USER_DEFINES* const OPTIONS = run.in.OPTIONS;
  if (OPTIONS->Maximum_Cost_Repeat == 0) return false;
  const double difference = run.mem.last_saved_state->cost - run.mem.best_generated_state->cost;
  if (std::fabs(difference) < OPTIONS->Cost_Precision) {
    run.index_cost_repeat += 1;
    if (run.index_cost_repeat == OPTIONS->Maximum_Cost_Repeat) {
      run.set_exit_status(COST_REPEATING);
      return true;
    }
  } else {
    run.index_cost_repeat = 0;
  }
  return false;
}

// False when the cost function failed during the derivatives.
bool take_derivatives(AnnealingRun& run) {
  const RunArguments& in = run.in;
  if (in.OPTIONS->Reanneal_Parameters != TRUE) return true;
  in.OPTIONS->Locate_Cost = LOCATE_DERIVATIVES;
  *run.mem.curvature_flag = FALSE;
  take_cost_derivatives(run);
  return *in.exit_status != INVALID_COST_FUNCTION_DERIV;
}

// Re-estimates the cost temperature from Reanneal_Cost fresh samples around
// the last accepted state. A stop request raised meanwhile is dropped.
bool resample_cost_temperature(AnnealingRun& run) {
  USER_DEFINES* const OPTIONS = run.in.OPTIONS;
  const int reanneal_cost = OPTIONS->Reanneal_Cost;
  if (reanneal_cost == 0 || reanneal_cost == 1) return true;

  const int immediate_exit = OPTIONS->Immediate_Exit;
  // In long: the negation of the smallest int does not fit an int.
  const long m = reanneal_cost < -1 ? -static_cast<long>(reanneal_cost) : static_cast<long>(reanneal_cost);
  double sum = 0.0;
  double sum_of_squares = 0.0;
  for (long sample = 0; sample < m; ++sample) {
    OPTIONS->Locate_Cost = LOCATE_REANNEAL_COST;
    double c = 0.0;
    if (!draw_cost_sample(run, &c)) return false;
    sum += c;
    sum_of_squares += c * c;
  }
  *run.mem.initial_cost_temperature = cost_deviation_estimate(sum, sum_of_squares, m);
  if (reanneal_cost < -1) *run.mem.current_cost_temperature = *run.mem.initial_cost_temperature;
  OPTIONS->Immediate_Exit = immediate_exit;
  return true;
}

// False when a stopping rule of the reannealing point ended the run.
bool reanneal_point(AnnealingRun& run, const ReannealingTriggers& triggers) {
  if (triggers.ratio) {
    *run.mem.recent_number_acceptances = 0;
    *run.mem.recent_number_generated = 0;
  }
  if (stop_if_cost_repeats(run)) return false;
  if (!take_derivatives(run)) return false;
  if (!resample_cost_temperature(run)) return false;
  reanneal_schedules(run);
  write_state_report(run);
  return true;
}

// One pass of the loop; false once a stopping rule has set the exit status.
bool anneal_one_step(AnnealingRun& run) {
  USER_DEFINES* const OPTIONS = run.in.OPTIONS;
  set_temperature_scales(run);
  if (!lower_temperatures(run)) return false;

  OPTIONS->Locate_Cost = OPTIONS->Locate_Cost < 0 ? LOCATE_STATE_AFTER_BEST : LOCATE_NEW_GENERATED_STATE;
  double cost = 0.0;
  if (!make_attempts_until_valid(run, EvaluationPurpose::loop_candidate, &cost)) return false;

  judge_candidate(run);
  keep_best_state(run);

  if (OPTIONS->Immediate_Exit == TRUE) {
    run.set_exit_status(IMMEDIATE_EXIT);
    return false;
  }

  const ReannealingTriggers triggers = reannealing_triggers(run);
  if (!triggers.any()) return true;
  return reanneal_point(run, triggers);
}

}  // namespace

void run_annealing_loop(AnnealingRun& run) {
  enter_loop(run);
  for (;;) {
    if (!within_count_limits(run)) {
      run.set_exit_status(NORMAL_EXIT);
      return;
    }
    if (!anneal_one_step(run)) return;
  }
}
