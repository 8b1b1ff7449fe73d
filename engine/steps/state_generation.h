// State generation: candidates drawn around the last accepted state.
#ifndef VORLIN_STEPS_STATE_GENERATION_H
#define VORLIN_STEPS_STATE_GENERATION_H

#include <cmath>

#include "qox.h"

// Most draws spent on one parameter in one call before generation gives up.
constexpr long MAXIMUM_DRAWS_PER_PARAMETER = 10000000;

// Returns TRUE when every parameter that was to be drawn got a value, FALSE
// when one of them found no value inside its bounds within the draw limit
// (the candidate is then incomplete).
int generate_new_state(qox_random_generator user_random_generator, long* seed, const double* parameter_minimum,
                       const double* parameter_maximum, const double* current_user_parameter_temp,
                       const long* number_parameters, const int* parameter_type, STATE* current_generated_state,
                       const STATE* last_saved_state, USER_DEFINES* OPTIONS);

// One draw of the generating distribution at temperature T, given the base
// 1 + 1/T that depends on T alone: the redraws of one parameter share it.
inline double draw_from_generating_distribution(qox_random_generator user_random_generator, long* seed,
                                                double temperature, double base) {
  const double x = user_random_generator(seed);
  const double y = x < 0.5 ? -1.0 : 1.0;
  const double signed_temperature = y * temperature;
  const double exponent = std::fabs(x + x - 1.0);
  const double z = (std::pow(base, exponent) - 1.0) * signed_temperature;
  return z;
}

#endif
