// Exit processing and the report of a failed allocation.
#ifndef VORLIN_STEPS_EXIT_PROCESSING_H
#define VORLIN_STEPS_EXIT_PROCESSING_H

#include <cstdio>

#include "qox.h"

// Writes the exit report and flushes the destination; the run that owns the
// destination closes it right after this returns.
int qox_exit(qox_cost_function user_cost_function, double* final_cost, double* parameter_initial_final,
             double* parameter_minimum, double* parameter_maximum, double* tangents, double* curvature,
             double* maximum_tangent, double* current_cost_temperature, double* initial_user_parameter_temp,
             double* current_user_parameter_temp, double* accepted_to_generated_ratio, long* number_parameters,
             int* parameter_type, int* valid_state_generated_flag, int* exit_status, long* index_exit_v,
             long* start_sequence, long* number_accepted, long* best_number_accepted_saved,
             long* index_cost_acceptances, long* number_generated, long* number_invalid_generated_states,
             long* index_parameter_generations, long* best_number_generated_saved,
             STATE* current_generated_state, STATE* last_saved_state, STATE* best_generated_state,
             FILE* ptr_qox_out, USER_DEFINES* OPTIONS);

void Exit_QOX(const char* statement);

#endif
