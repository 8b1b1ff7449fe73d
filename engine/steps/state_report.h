// The state report of the trace.
#ifndef VORLIN_STEPS_STATE_REPORT_H
#define VORLIN_STEPS_STATE_REPORT_H

#include <cstdio>

#include "qox.h"

void print_state(const double* parameter_minimum, const double* parameter_maximum, const double* tangents,
                 const double* curvature, const double* current_cost_temperature,
                 const double* current_user_parameter_temp, const double* accepted_to_generated_ratio,
                 const long* number_parameters, int* curvature_flag, const long* number_accepted,
                 const long* index_cost_acceptances, const long* number_generated,
                 const long* number_invalid_generated_states, const STATE* last_saved_state,
                 const STATE* best_generated_state, FILE* ptr_qox_out, const USER_DEFINES* OPTIONS);

// What one state report reads, in the order of print_state's arguments.
struct StateReport {
  const double* parameter_minimum;
  const double* parameter_maximum;
  const double* tangents;
  const double* curvature;
  const double* current_cost_temperature;
  const double* current_user_parameter_temp;
  const double* accepted_to_generated_ratio;
  const long* number_parameters;
  const long* number_accepted;
  const long* index_cost_acceptances;
  const long* number_generated;
  const long* number_invalid_generated_states;
  const STATE* last_saved_state;
  const STATE* best_generated_state;
};

// print_state's report, settling the curvature flag first; with
// closing_line_end one more line end ("\n") follows before the single flush:
// the report of the end of set-up and of a reannealing point.
void report_state(const StateReport& report, int* curvature_flag, FILE* ptr_qox_out, const USER_DEFINES* OPTIONS,
                  bool closing_line_end);

#endif
