/*
 * Draws single cost samples through the shared attempt loop and turns their accumulated sums into
 * a temperature estimate.
 */
#include "run/cost_sampling.h"

#include <cmath>

#include "run/generation_attempts.h"

bool draw_cost_sample(AnnealingRun& run, double* cost) {
  *run.mem.number_invalid_generated_states = 0;
  // Every sample starts from the caller's cursor, drawn around the same state.
  run.in.OPTIONS->Sequential_Parameters = sequential_restart(*run.mem.start_sequence);
  return make_attempts_until_valid(run, EvaluationPurpose::cost_sample, cost);
}

double cost_deviation_estimate(double sum_of_costs, double sum_of_squared_costs, long number_of_samples) {
  const double m = static_cast<double>(number_of_samples);
  const double mu = sum_of_costs / m;
  const double q = sum_of_squared_costs / m;
  // Needs m of at least 2. Costs 1 and 3 give mu 2, q 5 and a result of sqrt(2); equal costs still
  // leave about 1e-18.
  return std::sqrt(std::fabs((q - mu * mu) * (m / (m - 1.0)))) + 1.0e-18;
}
