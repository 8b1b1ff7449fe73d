// The one way a step or the runner evaluates the cost function: the
// validity flag and the acceptance hand-shake are set for the purpose of the
// evaluation, and then the call is made.
#ifndef VORLIN_STEPS_COST_EVALUATION_H
#define VORLIN_STEPS_COST_EVALUATION_H

#include "qox.h"

enum class EvaluationPurpose {
  cost_sample,       // a sample of the cost temperature
  initial_state,     // the initial state, the caller's or a random one
  loop_candidate,    // a candidate of the loop: the cost function makes the acceptance test
  difference_point,  // a point of the finite differences
  user_tangents,     // the call in which the cost function writes the tangents itself
};

// Hands the validity flag over as TRUE (FALSE when the cost function is to
// write the tangents), asks for the acceptance test only for a candidate of
// the loop (User_Acceptance_Flag FALSE, else TRUE), clears
// Cost_Acceptance_Flag and returns what the cost function returns at x.
inline double evaluate_cost(qox_cost_function user_cost_function, EvaluationPurpose purpose, double* x,
                            double* parameter_minimum, double* parameter_maximum, double* tangents,
                            double* curvature, long* number_parameters, int* parameter_type,
                            int* valid_state_generated_flag, int* exit_status, USER_DEFINES* OPTIONS) {
  *valid_state_generated_flag = purpose == EvaluationPurpose::user_tangents ? FALSE : TRUE;
  OPTIONS->User_Acceptance_Flag = purpose == EvaluationPurpose::loop_candidate ? FALSE : TRUE;
  OPTIONS->Cost_Acceptance_Flag = FALSE;
  return user_cost_function(x, parameter_minimum, parameter_maximum, tangents, curvature, number_parameters,
                            parameter_type, valid_state_generated_flag, exit_status, OPTIONS);
}

#endif
