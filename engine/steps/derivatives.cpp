// Cost derivatives at the best state: one-sided tangents, the largest tangent
// magnitude and, on request, the curvature matrix, all by finite differences
// with a step relative to the parameter's value. The difference points are
// built and evaluated in the scratch state current_generated_state.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "steps/derivatives.h"
#include "steps/cost_evaluation.h"
#include "steps/parameter_kinds.h"

namespace {

// Runs every cost evaluation of one derivative step the same way and keeps
// the count of evaluations whose validity flag came back 0.
class DifferenceEvaluator {
 public:
  DifferenceEvaluator(qox_cost_function user_cost_function, double* parameter_minimum, double* parameter_maximum,
                      double* tangents, double* curvature, long* number_parameters, int* parameter_type,
                      int* exit_status, int* valid_state_generated_flag, long* number_invalid_generated_states,
                      STATE* current_generated_state, USER_DEFINES* OPTIONS)
      : user_cost_function_(user_cost_function),
        parameter_minimum_(parameter_minimum),
        parameter_maximum_(parameter_maximum),
        tangents_(tangents),
        curvature_(curvature),
        number_parameters_(number_parameters),
        parameter_type_(parameter_type),
        exit_status_(exit_status),
        valid_state_generated_flag_(valid_state_generated_flag),
        number_invalid_generated_states_(number_invalid_generated_states),
        current_generated_state_(current_generated_state),
        OPTIONS_(OPTIONS) {}

  // Evaluates the cost at the scratch point: a difference point, or the call
  // in which the cost function writes the tangents. Returns false when the cost is NaN or beyond
  // +-MAX_DOUBLE: the exit status then says so and the caller must return at
  // once, leaving everything as the failed evaluation left it.
  bool evaluate(double* cost, EvaluationPurpose purpose = EvaluationPurpose::difference_point) {
    current_generated_state_->cost =
        evaluate_cost(user_cost_function_, purpose, current_generated_state_->parameter, parameter_minimum_,
                      parameter_maximum_, tangents_, curvature_, number_parameters_, parameter_type_,
                      valid_state_generated_flag_, exit_status_, OPTIONS_);
    const double value = current_generated_state_->cost;
    if (std::isnan(value) || value < -MAX_DOUBLE || value > MAX_DOUBLE) {
      *exit_status_ = INVALID_COST_FUNCTION_DERIV;
      return false;
    }
    // A flag of 0 marks the point infeasible. A cost function that does so
    // for a difference point next to a constraint must not end the run, so
    // the point is counted and its cost is used like any other.
    if (*valid_state_generated_flag_ == 0) ++*number_invalid_generated_states_;
    *cost = value;
    return true;
  }

 private:
  qox_cost_function user_cost_function_;
  double* parameter_minimum_;
  double* parameter_maximum_;
  double* tangents_;
  double* curvature_;
  long* number_parameters_;
  int* parameter_type_;
  int* exit_status_;
  int* valid_state_generated_flag_;
  long* number_invalid_generated_states_;
  STATE* current_generated_state_;
  USER_DEFINES* OPTIONS_;
};

bool outside_bounds(double value, const double* parameter_minimum, const double* parameter_maximum, long index) {
  return value > parameter_maximum[index] || value < parameter_minimum[index];
}

// Derivatives are taken along a parameter that is neither excluded by its
// type nor fixed, and that is real unless integers are included.
bool parameter_is_active(const double* parameter_minimum, const double* parameter_maximum,
                         const int* parameter_type, long index, const USER_DEFINES* OPTIONS) {
  return std::abs(parameter_type[index]) != 2 && !parameter_is_fixed(parameter_minimum, parameter_maximum, index) &&
         (parameter_type[index] < 0 || OPTIONS->Include_Integer_Parameters == TRUE);
}

void set_curvature_pair(double* curvature, long n, long index_v, long index_vv, double value) {
  curvature[index_v + index_vv * n] = value;
  curvature[index_vv + index_v * n] = value;
}

// One-sided tangents; a forward point beyond a bound is replaced by the
// backward one, which is not tested again.
bool compute_difference_tangents(DifferenceEvaluator& evaluator, const double* parameter_minimum,
                                 const double* parameter_maximum, const int* parameter_type, long n,
                                 double recent_best_cost, double* tangents, STATE* current_generated_state,
                                 const STATE* best_generated_state, const USER_DEFINES* OPTIONS) {
  for (long index_v = 0; index_v < n; ++index_v) {
    if (!parameter_is_active(parameter_minimum, parameter_maximum, parameter_type, index_v, OPTIONS) ||
        OPTIONS->Delta_X < EPS_DOUBLE) {
      tangents[index_v] = 0.0;
      continue;
    }
    double delta_parameter_v = OPTIONS->Delta_X;
    const double parameter_v = best_generated_state->parameter[index_v];
    double parameter_v_offset = (1.0 + delta_parameter_v) * parameter_v;
    if (outside_bounds(parameter_v_offset, parameter_minimum, parameter_maximum, index_v)) {
      delta_parameter_v = -delta_parameter_v;
      parameter_v_offset = (1.0 + delta_parameter_v) * parameter_v;
    }
    current_generated_state->parameter[index_v] = parameter_v_offset;
    double new_cost_state_1 = 0.0;
    if (!evaluator.evaluate(&new_cost_state_1)) return false;
    current_generated_state->parameter[index_v] = parameter_v;
    tangents[index_v] = (new_cost_state_1 - recent_best_cost) / (EPS_DOUBLE + delta_parameter_v * parameter_v);
  }
  return true;
}

// Diagonal second differences: backward next to the maximum, forward next to
// the minimum, central elsewhere.
bool compute_curvature_diagonal(DifferenceEvaluator& evaluator, const double* parameter_minimum,
                                const double* parameter_maximum, const int* parameter_type, long n,
                                double recent_best_cost, double* curvature, STATE* current_generated_state,
                                const STATE* best_generated_state, const USER_DEFINES* OPTIONS) {
  for (long index_v = 0; index_v < n; ++index_v) {
    const long index_diagonal = index_v + index_v * n;
    if (!parameter_is_active(parameter_minimum, parameter_maximum, parameter_type, index_v, OPTIONS) ||
        OPTIONS->Delta_X < EPS_DOUBLE) {
      curvature[index_diagonal] = 0.0;
      continue;
    }
    const double delta = OPTIONS->Delta_X;
    const double x = best_generated_state->parameter[index_v];
    const double h = std::fabs(x) * delta;
    double* const slot = &current_generated_state->parameter[index_v];
    double new_cost_state_1 = 0.0;
    double new_cost_state_2 = 0.0;
    const double denominator = EPS_DOUBLE + delta * delta * x * x;
    if (x + h > parameter_maximum[index_v]) {
      *slot = x + std::fabs(x) * (delta * -2.0);
      if (!evaluator.evaluate(&new_cost_state_1)) return false;
      *slot = x - std::fabs(x) * delta;
      if (!evaluator.evaluate(&new_cost_state_2)) return false;
      *slot = x;
      curvature[index_diagonal] = ((-2.0 * new_cost_state_2 + recent_best_cost) + new_cost_state_1) / denominator;
    } else if (x - h < parameter_minimum[index_v]) {
      *slot = x + std::fabs(x) * (delta + delta);
      if (!evaluator.evaluate(&new_cost_state_1)) return false;
      *slot = x + std::fabs(x) * delta;
      if (!evaluator.evaluate(&new_cost_state_2)) return false;
      *slot = x;
      curvature[index_diagonal] = ((-2.0 * new_cost_state_2 + recent_best_cost) + new_cost_state_1) / denominator;
    } else {
      *slot = (1.0 + delta) * x;
      if (!evaluator.evaluate(&new_cost_state_1)) return false;
      *slot = (1.0 - delta) * x;
      if (!evaluator.evaluate(&new_cost_state_2)) return false;
      *slot = x;
      curvature[index_diagonal] = ((-2.0 * recent_best_cost + new_cost_state_2) + new_cost_state_1) / denominator;
    }
  }
  return true;
}

// Mixed second differences for every pair j < i. A reversal of parameter i's
// step stays in force for the rest of that i, so its later pairs start from
// the reversed step.
bool compute_curvature_off_diagonal(DifferenceEvaluator& evaluator, const double* parameter_minimum,
                                    const double* parameter_maximum, const int* parameter_type, long n,
                                    double recent_best_cost, double* curvature, STATE* current_generated_state,
                                    const USER_DEFINES* OPTIONS) {
  double* const parameter = current_generated_state->parameter;
  for (long index_v = 0; index_v < n; ++index_v) {
    double delta_parameter_v = OPTIONS->Delta_X;
    if (delta_parameter_v < EPS_DOUBLE) {
      for (long index_vv = 0; index_vv < n; ++index_vv) set_curvature_pair(curvature, n, index_v, index_vv, 0.0);
      continue;
    }
    const double parameter_v = parameter[index_v];
    for (long index_vv = 0; index_vv < n; ++index_vv) {
      if (std::abs(parameter_type[index_vv]) == 2 || std::abs(parameter_type[index_v]) == 2) {
        set_curvature_pair(curvature, n, index_v, index_vv, 0.0);
        continue;
      }
      // The pair is done when the roles are swapped; the diagonal is done.
      if (index_vv >= index_v) continue;
      if (parameter_is_fixed(parameter_minimum, parameter_maximum, index_v) ||
          parameter_is_fixed(parameter_minimum, parameter_maximum, index_vv) ||
          (OPTIONS->Include_Integer_Parameters != TRUE &&
           (parameter_type[index_v] > 0 || parameter_type[index_vv] > 0))) {
        set_curvature_pair(curvature, n, index_v, index_vv, 0.0);
        continue;
      }
      double delta_parameter_vv = OPTIONS->Delta_X;
      if (delta_parameter_vv < EPS_DOUBLE) {
        set_curvature_pair(curvature, n, index_v, index_vv, 0.0);
        continue;
      }
      const double parameter_vv = parameter[index_vv];
      const double parameter_v_offset = (1.0 + delta_parameter_v) * parameter_v;
      const double parameter_vv_offset = (1.0 + delta_parameter_vv) * parameter_vv;
      parameter[index_v] = parameter_v_offset;
      parameter[index_vv] = parameter_vv_offset;
      if (outside_bounds(parameter_v_offset, parameter_minimum, parameter_maximum, index_v)) {
        delta_parameter_v = -delta_parameter_v;
        parameter[index_v] = (1.0 + delta_parameter_v) * parameter_v;
      }
      if (outside_bounds(parameter_vv_offset, parameter_minimum, parameter_maximum, index_vv)) {
        delta_parameter_vv = -delta_parameter_vv;
        parameter[index_vv] = (1.0 + delta_parameter_vv) * parameter_vv;
      }
      double new_cost_state_1 = 0.0;
      double new_cost_state_2 = 0.0;
      double new_cost_state_3 = 0.0;
      if (!evaluator.evaluate(&new_cost_state_1)) return false;
      parameter[index_v] = parameter_v;
      if (!evaluator.evaluate(&new_cost_state_2)) return false;
      parameter[index_vv] = parameter_vv;
      parameter[index_v] = (1.0 + delta_parameter_v) * parameter_v;
      if (!evaluator.evaluate(&new_cost_state_3)) return false;
      parameter[index_v] = parameter_v;
      const double value = (((new_cost_state_1 - new_cost_state_2) - new_cost_state_3) + recent_best_cost) /
                           (EPS_DOUBLE + delta_parameter_v * delta_parameter_vv * parameter_v * parameter_vv);
      set_curvature_pair(curvature, n, index_v, index_vv, value);
    }
  }
  return true;
}

}  // namespace

void cost_derivatives(qox_cost_function user_cost_function, double* parameter_minimum, double* parameter_maximum,
                      double* tangents, double* curvature, double* maximum_tangent, long* number_parameters,
                      int* parameter_type, int* exit_status, int* curvature_flag, int* valid_state_generated_flag,
                      long* number_invalid_generated_states, STATE* current_generated_state,
                      STATE* best_generated_state, FILE* ptr_qox_out, USER_DEFINES* OPTIONS) {
  // Curvature_0 TRUE means never, -1 at every call, FALSE when the caller asks.
  if (OPTIONS->Curvature_0 == TRUE) *curvature_flag = FALSE;
  if (OPTIONS->Curvature_0 == -1) *curvature_flag = TRUE;
  // A caller that declined the curvature may hand no matrix; a Curvature_0
  // changed during the run must not make the step write through it, and the
  // flag then tells the report that there is no curvature to print.
  if (curvature == nullptr) *curvature_flag = FALSE;

  // A stop request made by the cost function during these evaluations is dropped.
  const int immediate_flag = OPTIONS->Immediate_Exit;
  // Difference points marked invalid do not show in the run's count of invalid states.
  const long saved_number_invalid_generated_states = *number_invalid_generated_states;

  const long n = *number_parameters;
  const double recent_best_cost = best_generated_state->cost;
  for (long index_v = 0; index_v < n; ++index_v) {
    if (!parameter_is_fixed(parameter_minimum, parameter_maximum, index_v))
      current_generated_state->parameter[index_v] = best_generated_state->parameter[index_v];
  }

  DifferenceEvaluator evaluator(user_cost_function, parameter_minimum, parameter_maximum, tangents, curvature,
                                number_parameters, parameter_type, exit_status, valid_state_generated_flag,
                                number_invalid_generated_states, current_generated_state, OPTIONS);

  // The evaluation at the best point only checks the cost function there.
  double cost_at_best = 0.0;
  if (!evaluator.evaluate(&cost_at_best)) return;

  if (OPTIONS->User_Tangents == TRUE) {
    // The cost function writes the tangents itself; the flag tells it so.
    double user_tangents_cost = 0.0;
    if (!evaluator.evaluate(&user_tangents_cost, EvaluationPurpose::user_tangents)) return;
  } else if (!compute_difference_tangents(evaluator, parameter_minimum, parameter_maximum, parameter_type, n,
                                          recent_best_cost, tangents, current_generated_state,
                                          best_generated_state, OPTIONS)) {
    return;
  }

  // A NaN tangent never compares greater, so it never becomes the maximum.
  *maximum_tangent = 0.0;
  for (long index_v = 0; index_v < n; ++index_v) {
    if (parameter_is_active(parameter_minimum, parameter_maximum, parameter_type, index_v, OPTIONS) &&
        std::fabs(tangents[index_v]) > *maximum_tangent)
      *maximum_tangent = std::fabs(tangents[index_v]);
  }

  if (*curvature_flag == TRUE || *curvature_flag == -1) {
    if (!compute_curvature_diagonal(evaluator, parameter_minimum, parameter_maximum, parameter_type, n,
                                    recent_best_cost, curvature, current_generated_state, best_generated_state,
                                    OPTIONS))
      return;
    if (!compute_curvature_off_diagonal(evaluator, parameter_minimum, parameter_maximum, parameter_type, n,
                                        recent_best_cost, curvature, current_generated_state, OPTIONS))
      return;
  }

  OPTIONS->Immediate_Exit = immediate_flag;
  current_generated_state->cost = recent_best_cost;
  OPTIONS->User_Acceptance_Flag = TRUE;
  OPTIONS->Cost_Acceptance_Flag = FALSE;

  const long invalid_difference_points = *number_invalid_generated_states - saved_number_invalid_generated_states;
  if (invalid_difference_points > 0) {
    if (ptr_qox_out != nullptr) {
      std::fprintf(ptr_qox_out, "Generated %ld invalid states when calculating the derivatives\n",
                   invalid_difference_points);
    }
    *number_invalid_generated_states = saved_number_invalid_generated_states;
  }
}
