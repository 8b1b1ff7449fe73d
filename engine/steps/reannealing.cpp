// Reannealing: moves the schedule indices, and lowers initial temperatures
// where needed, so that the parameter schedules follow the cost tangents and
// the cost schedule follows the current costs. Every schedule has the form
// T(k) = T0 * exp(-c * k^(1/D)); the index for a target T is (|ln(T0/T)|/c)^D.
#include <cmath>
#include <cstdlib>

#include "steps/reannealing.h"
#include "steps/input_checks.h"
#include "steps/parameter_kinds.h"
#include "truncation.h"

namespace {

// Brings an index above MAXIMUM_REANNEAL_INDEX back below it, lowering the
// initial temperature so that the schedule still reaches, at the returned
// index, the temperature it gave at the old one. log_ratio is the log ratio
// |ln(T0/T)| that produced the index.
double rescale_reanneal_index(double tmp_dbl, double log_ratio, double temperature_scale, double xnumber_parameters,
                              double* initial_temperature) {
  // The passes below divide the index by REANNEAL_SCALE, which never brings
  // +infinity down: settle it at once with the value the passes converge to,
  // the top index with the initial temperature that reaches T0 * exp(-L) there.
  if (tmp_dbl == HUGE_VAL) {
    const double maximum_index = static_cast<double>(MAXIMUM_REANNEAL_INDEX);
    *initial_temperature = *initial_temperature *
                           std::exp(temperature_scale * std::pow(maximum_index, 1.0 / xnumber_parameters) - log_ratio);
    return maximum_index;
  }
  // Every finite index ends this loop within about 310 passes.
  while (tmp_dbl > MAXIMUM_REANNEAL_INDEX) {
    const double log_new_temperature_ratio = -temperature_scale * std::pow(tmp_dbl, 1.0 / xnumber_parameters);
    // The temperature that the schedule gives at index tmp_dbl.
    const double new_temperature = *initial_temperature * std::exp(log_new_temperature_ratio);
    tmp_dbl = tmp_dbl / REANNEAL_SCALE;
    const double temperature_rescale_power = 1.0 / std::pow(REANNEAL_SCALE, 1.0 / xnumber_parameters);
    *initial_temperature =
        new_temperature * std::pow(*initial_temperature / new_temperature, temperature_rescale_power);
  }
  return tmp_dbl;
}

// A parameter keeps its schedule when it is excluded by its type, fixed, an
// integer parameter while integers are left out, or when its tangent is too
// small to divide by.
bool parameter_keeps_schedule(const double* parameter_minimum, const double* parameter_maximum,
                              const double* tangents, const int* parameter_type, long index,
                              const USER_DEFINES* OPTIONS) {
  return std::abs(parameter_type[index]) == 2 || parameter_is_fixed(parameter_minimum, parameter_maximum, index) ||
         (OPTIONS->Include_Integer_Parameters != TRUE && parameter_type[index] > 0) ||
         std::fabs(tangents[index]) < EPS_DOUBLE;
}

// Warms every parameter less sensitive than the most sensitive one in
// proportion to the ratio of their tangents.
void reanneal_parameter_temperatures(const double* parameter_minimum, const double* parameter_maximum,
                                     const double* tangents, const double* maximum_tangent,
                                     const double* current_user_parameter_temp, double* initial_user_parameter_temp,
                                     const double* temperature_scale_parameters, long n, const int* parameter_type,
                                     long* index_parameter_generations, double xnumber_parameters,
                                     const USER_DEFINES* OPTIONS) {
  for (long index_v = 0; index_v < n; ++index_v) {
    if (parameter_keeps_schedule(parameter_minimum, parameter_maximum, tangents, parameter_type, index_v, OPTIONS))
      continue;
    const double new_temperature =
        std::fabs(current_user_parameter_temp[index_v] * (*maximum_tangent / tangents[index_v]));
    double log_init_cur_temp_ratio = 0.0;
    double tmp_dbl = 1.0;
    if (initial_user_parameter_temp[index_v] > new_temperature) {
      log_init_cur_temp_ratio =
          std::fabs(std::log((initial_user_parameter_temp[index_v] + EPS_DOUBLE) / (EPS_DOUBLE + new_temperature)));
      tmp_dbl = EPS_DOUBLE + std::pow(log_init_cur_temp_ratio / temperature_scale_parameters[index_v],
                                      xnumber_parameters);
    }
    tmp_dbl = rescale_reanneal_index(tmp_dbl, log_init_cur_temp_ratio, temperature_scale_parameters[index_v],
                                     xnumber_parameters, &initial_user_parameter_temp[index_v]);
    index_parameter_generations[index_v] = truncate_to_long(tmp_dbl);
  }
}

// Refits the cost schedule to the current costs; with Reanneal_Cost 1 the
// initial cost temperature is first lowered to the scale of those costs.
void reanneal_cost_temperature(const double* current_cost_temperature, double* initial_cost_temperature,
                               const double* temperature_scale_cost, long* index_cost_acceptances,
                               const STATE* last_saved_state, const STATE* best_generated_state,
                               double xnumber_parameters, USER_DEFINES* OPTIONS) {
  if (OPTIONS->Reanneal_Cost < -1) {
    // The annealing loop has just set both cost temperatures from fresh samples.
    *index_cost_acceptances = 1;
    return;
  }
  const double cost_best = best_generated_state->cost;
  const double cost_last = last_saved_state->cost;

  if (OPTIONS->Reanneal_Cost == 1) {
    double tmp_dbl = std::fabs(cost_last) > std::fabs(cost_best) ? std::fabs(cost_last) : std::fabs(cost_best);
    if (tmp_dbl <= std::fabs(cost_best - cost_last)) tmp_dbl = std::fabs(cost_best - cost_last);
    if (EPS_DOUBLE > tmp_dbl) tmp_dbl = EPS_DOUBLE;
    // Only ever lowered here; a NaN compares false and never lowers it.
    if (tmp_dbl <= *initial_cost_temperature) *initial_cost_temperature = tmp_dbl;
  }

  double tmp_dbl1 = std::fabs(cost_last - cost_best) > *current_cost_temperature ? std::fabs(cost_last - cost_best)
                                                                                 : *current_cost_temperature;
  if (EPS_DOUBLE > tmp_dbl1) tmp_dbl1 = EPS_DOUBLE;
  if (!(*initial_cost_temperature > tmp_dbl1)) tmp_dbl1 = *initial_cost_temperature;

  double log_ratio = 0.0;
  double tmp_dbl = 0.0;
  if (*current_cost_temperature > tmp_dbl1) {
    const double tmp_var_db3 = std::fabs(std::log((EPS_DOUBLE + *initial_cost_temperature) / tmp_dbl1));
    tmp_dbl = EPS_DOUBLE + std::pow(tmp_var_db3 / *temperature_scale_cost, xnumber_parameters);
    log_ratio = tmp_var_db3;
  } else {
    const double log_init_cur_temp_ratio =
        std::fabs(std::log((*initial_cost_temperature + EPS_DOUBLE) / (EPS_DOUBLE + *current_cost_temperature)));
    tmp_dbl = EPS_DOUBLE + std::pow(log_init_cur_temp_ratio / *temperature_scale_cost, xnumber_parameters);
    log_ratio = log_init_cur_temp_ratio;
  }
  tmp_dbl = rescale_reanneal_index(tmp_dbl, log_ratio, *temperature_scale_cost, xnumber_parameters,
                                   initial_cost_temperature);
  *index_cost_acceptances = truncate_to_long(tmp_dbl);
  OPTIONS->Cost_Temp_Init = *initial_cost_temperature;
}

}  // namespace

void reanneal(const double* parameter_minimum, const double* parameter_maximum, const double* tangents,
              const double* maximum_tangent, const double* current_cost_temperature,
              double* initial_cost_temperature, const double* temperature_scale_cost,
              const double* current_user_parameter_temp, double* initial_user_parameter_temp,
              const double* temperature_scale_parameters, const long* number_parameters, const int* parameter_type,
              long* index_cost_acceptances, long* index_parameter_generations, const STATE* last_saved_state,
              const STATE* best_generated_state, USER_DEFINES* OPTIONS) {
  // Called only for the effective dimension D; the validity result plays no part.
  double xnumber_parameters = 0.0;
  cost_function_test(last_saved_state->cost, last_saved_state->parameter, parameter_minimum, parameter_maximum,
                     number_parameters, &xnumber_parameters);

  if (OPTIONS->Reanneal_Parameters == TRUE) {
    reanneal_parameter_temperatures(parameter_minimum, parameter_maximum, tangents, maximum_tangent,
                                    current_user_parameter_temp, initial_user_parameter_temp,
                                    temperature_scale_parameters, *number_parameters, parameter_type,
                                    index_parameter_generations, xnumber_parameters, OPTIONS);
  }
  if (OPTIONS->Reanneal_Cost != 0) {
    reanneal_cost_temperature(current_cost_temperature, initial_cost_temperature, temperature_scale_cost,
                              index_cost_acceptances, last_saved_state, best_generated_state, xnumber_parameters,
                              OPTIONS);
  }
}
