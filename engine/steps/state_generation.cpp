// Candidate states: every parameter (or, in sequential mode, the one under
// the cursor) is drawn around the last accepted state from the heavy-tailed
// generating distribution, redrawn until it lies inside its bounds, and
// rounded when the parameter is integer-valued.
#include <cmath>

#include "steps/state_generation.h"
#include "truncation.h"

namespace {

// Moves the sequential cursor one place on, cyclically. A cursor that a cost
// function set to n - 1 or beyond mid-run wraps to 0 instead of naming a slot
// past the arrays; comparing before adding keeps LONG_MAX from overflowing.
// For every cursor from -1 to n - 2 this is exactly "add 1".
long next_sequential_index(long cursor, long number_of_parameters) {
  return cursor >= number_of_parameters - 1 ? 0 : cursor + 1;
}

// Rounds an integer parameter's draw: pull it inside the half-unit margins,
// round half away from zero, and clamp to the true bounds (a bound that is
// not a whole number is then the result).
double round_integer_draw(double x, double min_parameter_v, double max_parameter_v, double lower_bound,
                          double upper_bound) {
  if (x < min_parameter_v + 0.5) x = (min_parameter_v + 0.5) + EPS_DOUBLE;
  if (x > max_parameter_v - 0.5) x = (max_parameter_v - 0.5) + EPS_DOUBLE;
  if (x + 0.5 > 0.0) {
    x = static_cast<double>(truncate_to_long(x + 0.5));
  } else {
    x = static_cast<double>(truncate_to_long(x - 0.5));
  }
  if (x > upper_bound) x = upper_bound;
  if (x < lower_bound) x = lower_bound;
  return x;
}

}  // namespace

int generate_new_state(qox_random_generator user_random_generator, long* seed, const double* parameter_minimum,
                       const double* parameter_maximum, const double* current_user_parameter_temp,
                       const long* number_parameters, const int* parameter_type, STATE* current_generated_state,
                       const STATE* last_saved_state, USER_DEFINES* OPTIONS) {
  const long n = *number_parameters;
  for (long index_v = 0; index_v < n; ++index_v) {
    if (OPTIONS->Sequential_Parameters >= -1) {
      OPTIONS->Sequential_Parameters = next_sequential_index(OPTIONS->Sequential_Parameters, n);
      index_v = OPTIONS->Sequential_Parameters;
    }

    double min_parameter_v = parameter_minimum[index_v];
    double max_parameter_v = parameter_maximum[index_v];
    double parameter_range_v = max_parameter_v - min_parameter_v;
    if (std::fabs(parameter_range_v) < EPS_DOUBLE) continue;  // fixed: never drawn

    const double temperature_v = current_user_parameter_temp[index_v];
    const double parameter_v = last_saved_state->parameter[index_v];
    const bool integer_parameter = parameter_type[index_v] > 0;
    if (integer_parameter) {
      // Half a unit more on each side gives the end values a full unit of
      // the draw, like every whole number inside.
      min_parameter_v = min_parameter_v - 0.5;
      max_parameter_v = max_parameter_v + 0.5;
      parameter_range_v = max_parameter_v - min_parameter_v;
    }

    // Redraw until the value lies inside the bounds. Some inputs admit no
    // such value (a range narrower than 2 * EPS_DOUBLE, a generator giving
    // NaN, a huge temperature next to a bound), so the draws are capped and
    // the caller ends the run; the slot keeps what it held.
    const double base_v = 1.0 + 1.0 / temperature_v;
    double x = 0.0;
    long draws = 0;
    for (;;) {
      if (draws == MAXIMUM_DRAWS_PER_PARAMETER) return FALSE;
      ++draws;
      x = draw_from_generating_distribution(user_random_generator, seed, temperature_v, base_v) * parameter_range_v + parameter_v;
      if (x <= max_parameter_v - EPS_DOUBLE && x >= min_parameter_v + EPS_DOUBLE) break;
    }

    if (integer_parameter) {
      x = round_integer_draw(x, min_parameter_v, max_parameter_v, parameter_minimum[index_v],
                             parameter_maximum[index_v]);
    }
    current_generated_state->parameter[index_v] = x;

    if (OPTIONS->Sequential_Parameters >= 0) return TRUE;  // sequential mode: one parameter per call
  }
  return TRUE;
}
