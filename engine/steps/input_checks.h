// The check of everything a caller hands to the engine, and the validity
// test of one state.
#ifndef VORLIN_STEPS_INPUT_CHECKS_H
#define VORLIN_STEPS_INPUT_CHECKS_H

#include <cstdio>

#include "qox.h"

int qox_test_qox_options(const long* seed, const double* parameter_initial_final, const double* parameter_minimum,
                         const double* parameter_maximum, const double* tangents, const double* curvature,
                         const long* number_parameters, const int* parameter_type,
                         const int* valid_state_generated_flag, const int* exit_status, FILE* ptr_qox_out,
                         const USER_DEFINES* OPTIONS);

int cost_function_test(double cost, const double* parameter, const double* parameter_minimum,
                       const double* parameter_maximum, const long* number_parameters, double* xnumber_parameters);

#endif
