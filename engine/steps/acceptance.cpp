// The acceptance test: turns the verdict of the cost function (or of the
// acceptance hook) into acceptance or rejection against Prob_Bias, copies an
// accepted candidate and keeps the counters that drive the schedules.
#include "steps/acceptance.h"
#include "steps/parameter_kinds.h"

namespace {

// One more generation for every parameter that was drawn for this candidate:
// the one under the sequential cursor, or every parameter that is not fixed.
void count_parameter_generations(const double* parameter_minimum, const double* parameter_maximum, long n,
                                 long sequential_cursor, long* index_parameter_generations) {
  if (sequential_cursor >= 0) {
    // A cursor that a cost function set to n or more mid-run names no slot;
    // the generator wrapped it, so nothing is counted here for it.
    if (sequential_cursor < n && !parameter_is_fixed(parameter_minimum, parameter_maximum, sequential_cursor)) {
      index_parameter_generations[sequential_cursor] += 1;
    }
    return;
  }
  for (long index_v = 0; index_v < n; ++index_v) {
    if (!parameter_is_fixed(parameter_minimum, parameter_maximum, index_v)) index_parameter_generations[index_v] += 1;
  }
}

// 0.0 for a TRUE verdict (the flag is then cleared), 1.0 for any other.
double take_verdict(USER_DEFINES* OPTIONS) {
  if (OPTIONS->User_Acceptance_Flag == TRUE) {
    OPTIONS->User_Acceptance_Flag = FALSE;
    return 0.0;
  }
  return 1.0;
}

}  // namespace

void accept_new_state(qox_random_generator /*user_random_generator*/, long* /*seed*/, double* parameter_minimum,
                      double* parameter_maximum, double* /*current_cost_temperature*/, long* number_parameters,
                      long* recent_number_acceptances, long* number_accepted, long* index_cost_acceptances,
                      long* number_acceptances_saved, long* recent_number_generated, long* number_generated,
                      long* index_parameter_generations, STATE* current_generated_state, STATE* last_saved_state,
                      USER_DEFINES* OPTIONS) {
  const long n = *number_parameters;

  *number_acceptances_saved += 1;
  *recent_number_generated += 1;
  *number_generated += 1;
  OPTIONS->N_Generated = *number_generated;

  count_parameter_generations(parameter_minimum, parameter_maximum, n, OPTIONS->Sequential_Parameters,
                              index_parameter_generations);

  double unif_test = 1.0;
  if (OPTIONS->Cost_Acceptance_Flag == TRUE) {
    // The cost function has made the test during the evaluation.
    unif_test = take_verdict(OPTIONS);
    OPTIONS->Cost_Acceptance_Flag = FALSE;
  } else {
    // The options check refuses a null hook; should the record lose it
    // during a run, the verdict is taken as the flag stands, as from a hook
    // that leaves it alone, rather than calling through null.
    if (OPTIONS->Acceptance_Test != nullptr) {
      OPTIONS->Acceptance_Test(current_generated_state->cost, parameter_minimum, parameter_maximum,
                               number_parameters, OPTIONS);
    }
    unif_test = take_verdict(OPTIONS);
  }

  // A NaN bias compares false and so rejects.
  const double prob_test = OPTIONS->Prob_Bias;
  if (!(prob_test >= unif_test)) return;

  last_saved_state->cost = current_generated_state->cost;
  for (long index_v = 0; index_v < n; ++index_v) {
    if (!parameter_is_fixed(parameter_minimum, parameter_maximum, index_v)) {
      last_saved_state->parameter[index_v] = current_generated_state->parameter[index_v];
    }
  }
  *recent_number_acceptances += 1;
  *number_accepted += 1;
  *index_cost_acceptances += 1;
  *number_acceptances_saved = *number_accepted;
  OPTIONS->N_Accepted = *number_accepted;
}
