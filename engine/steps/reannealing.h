// Reannealing of the parameter and cost schedules.
#ifndef VORLIN_STEPS_REANNEALING_H
#define VORLIN_STEPS_REANNEALING_H

#include "qox.h"

void reanneal(const double* parameter_minimum, const double* parameter_maximum, const double* tangents,
              const double* maximum_tangent, const double* current_cost_temperature,
              double* initial_cost_temperature, const double* temperature_scale_cost,
              const double* current_user_parameter_temp, double* initial_user_parameter_temp,
              const double* temperature_scale_parameters, const long* number_parameters, const int* parameter_type,
              long* index_cost_acceptances, long* index_parameter_generations, const STATE* last_saved_state,
              const STATE* best_generated_state, USER_DEFINES* OPTIONS);

#endif
