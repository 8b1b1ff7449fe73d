// Cost derivatives at the best state.
#ifndef VORLIN_STEPS_DERIVATIVES_H
#define VORLIN_STEPS_DERIVATIVES_H

#include <cstdio>

#include "qox.h"

void cost_derivatives(qox_cost_function user_cost_function, double* parameter_minimum, double* parameter_maximum,
                      double* tangents, double* curvature, double* maximum_tangent, long* number_parameters,
                      int* parameter_type, int* exit_status, int* curvature_flag, int* valid_state_generated_flag,
                      long* number_invalid_generated_states, STATE* current_generated_state,
                      STATE* best_generated_state, FILE* ptr_qox_out, USER_DEFINES* OPTIONS);

#endif
