// The acceptance test of a generated state.
#ifndef VORLIN_STEPS_ACCEPTANCE_H
#define VORLIN_STEPS_ACCEPTANCE_H

#include "qox.h"

// Counts the candidate as generated, takes the verdict from the cost function's flags or the hook,
// and on acceptance copies cost and unfixed parameters into last_saved_state; the definition
// ignores user_random_generator, seed and current_cost_temperature.
void accept_new_state(qox_random_generator user_random_generator, long* seed, double* parameter_minimum,
                      double* parameter_maximum, double* current_cost_temperature, long* number_parameters,
                      long* recent_number_acceptances, long* number_accepted, long* index_cost_acceptances,
                      long* number_acceptances_saved, long* recent_number_generated, long* number_generated,
                      long* index_parameter_generations, STATE* current_generated_state, STATE* last_saved_state,
                      USER_DEFINES* OPTIONS);

#endif
