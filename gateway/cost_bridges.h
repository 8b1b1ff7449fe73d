// The two cost bridges that evaluate the MATLAB cost function for the engine
// and decide the acceptance of each generated state, and the acceptance hook
// that must never be reached.
#ifndef VORLIN_GATEWAY_COST_BRIDGES_H
#define VORLIN_GATEWAY_COST_BRIDGES_H

#include "qox_usr_qox.h"

namespace gateway {

// The bridge makes the acceptance test itself, with one draw after the call.
double cost_function_without_test(double* x, double* parameter_lower_bound, double* parameter_upper_bound,
                                  double* cost_tangents, double* cost_curvature, long* parameter_dimension,
                                  int* parameter_int_real, int* cost_flag, int* exit_code,
                                  USER_DEFINES* USER_OPTIONS);

// The MATLAB function decides, given the critical value drawn before the call.
double cost_function_with_test(double* x, double* parameter_lower_bound, double* parameter_upper_bound,
                               double* cost_tangents, double* cost_curvature, long* parameter_dimension,
                               int* parameter_int_real, int* cost_flag, int* exit_code, USER_DEFINES* USER_OPTIONS);

// Both bridges always decide acceptance, so reaching this is an internal error.
void user_acceptance_test(double cost, double* parameter_minimum, double* parameter_maximum,
                          long* number_parameters, const void* OPTIONS);

// The Metropolis threshold of a pending test: one draw from the run's seed.
double critical_cost_value_of(const USER_DEFINES& options);

}  // namespace gateway

#endif
