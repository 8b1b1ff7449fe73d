// Exit processing: the single way out of a run once its working memory and
// its trace are in place. Hands the best state back, takes the final
// derivatives when the exit reason allows it and writes the exit report.
#include <cstdarg>
#include <cstddef>

#include "steps/exit_processing.h"
#include "steps/derivatives.h"
#include "steps/state_report.h"

namespace {

// Exits after which no derivatives are taken at the best state: the cost
// function cannot be trusted (7, 8, 9) or the run was stopped before it
// settled (4, 5).
bool skips_final_derivatives(int status) {
  return status == TOO_MANY_INVALID_STATES || status == IMMEDIATE_EXIT || status == INVALID_USER_INPUT ||
         status == INVALID_COST_FUNCTION || status == INVALID_COST_FUNCTION_DERIV;
}

// Exits after which the best state was never a meaningful result, so neither
// the state report nor the final-cost lines are written.
bool skips_final_report(int status) {
  return status == INVALID_USER_INPUT || status == INVALID_COST_FUNCTION || status == INVALID_COST_FUNCTION_DERIV;
}

// Writes to the trace when there is one; a run handed no trace still gets
// the rest of its exit processing.
__attribute__((format(printf, 2, 3))) void write_trace(FILE* ptr_qox_out, const char* format, ...) {
  if (ptr_qox_out == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(ptr_qox_out, format, arguments);
  va_end(arguments);
}

// The first line of the exit report for each exit status, and the line
// that names where the run was for each Locate_Cost; a code not listed gets
// the fallback line of its table.
struct CodeLine {
  int code;
  const char* format;  // takes the code as its one %d
};

constexpr CodeLine EXIT_STATUS_LINES[] = {
    {NORMAL_EXIT, "\n\n NORMAL_EXIT exit_status = %d\n"},
    {P_TEMP_TOO_SMALL, "\n\n P_TEMP_TOO_SMALL exit_status = %d\n"},
    {C_TEMP_TOO_SMALL, "\n\n C_TEMP_TOO_SMALL exit_status = %d\n"},
    {COST_REPEATING, "\n\n COST_REPEATING exit_status = %d\n"},
    {TOO_MANY_INVALID_STATES, "\n\n  TOO_MANY_INVALID_STATES exit_status = %d\n"},
    {IMMEDIATE_EXIT, "\n\n  IMMEDIATE_EXIT exit_status = %d\n"},
    {INVALID_USER_INPUT, "\n\n  INVALID_USER_INPUT exit_status = %d\n"},
    {INVALID_COST_FUNCTION, "\n\n  INVALID_COST_FUNCTION exit_status = %d\n"},
    {INVALID_COST_FUNCTION_DERIV, "\n\n  INVALID_COST_FUNCTION_DERIV exit_status = %d\n"},
};
constexpr const char* UNKNOWN_EXIT_STATUS_LINE = "\n\n ERR: no exit code available = %d\n";

constexpr CodeLine LOCATION_LINES[] = {
    {LOCATE_NEW_BEST_STATE, " Locate_Cost = %d, exited main qox () loop by user-defined OPTIONS\n"},
    {LOCATE_INITIAL_COST_TEMPERATURE, " Locate_Cost = %d, initial cost temperature\n"},
    {LOCATE_INITIAL_COST_VALUE, " Locate_Cost = %d, initial cost value\n"},
    {LOCATE_NEW_GENERATED_STATE, " Locate_Cost = %d, new generated state\n"},
    {LOCATE_DERIVATIVES, " Locate_Cost = %d, cost derivatives, reannealing parameters\n"},
    {LOCATE_REANNEAL_COST, " Locate_Cost = %d, reannealing cost temperature\n"},
    {LOCATE_EXIT_CURVATURES, " Locate_Cost = %d, calculating curvatures while exiting qox ()\n"},
    {LOCATE_STATE_AFTER_BEST, " Locate_Cost = %d, new generated state just after a new best state\n"},
};
constexpr const char* UNKNOWN_LOCATION_LINE = " Locate_Cost = %d, no index available for Locate_Cost\n";

template <std::size_t Count>
const char* line_for(const CodeLine (&table)[Count], int code, const char* fallback) {
  for (const CodeLine& line : table) {
    if (line.code == code) return line.format;
  }
  return fallback;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Writes one line of a table above: a format with the code as its one %d.
void write_code_line(FILE* ptr_qox_out, const char* format, int code) { write_trace(ptr_qox_out, format, code); }
#pragma GCC diagnostic pop

void write_exit_status_lines(FILE* ptr_qox_out, int status, const long* index_exit_v,
                             const double* current_user_parameter_temp, const double* current_cost_temperature,
                             long number_parameters) {
  write_code_line(ptr_qox_out, line_for(EXIT_STATUS_LINES, status, UNKNOWN_EXIT_STATUS_LINE), status);
  // The index comes from the loop and names a parameter; one outside the
  // vector is not read through.
  if (status == P_TEMP_TOO_SMALL && *index_exit_v >= 0 && *index_exit_v < number_parameters) {
    write_trace(ptr_qox_out, "current_user_parameter_temp[%ld] too small = %*.*g\n", *index_exit_v, G_FIELD,
                G_PRECISION, current_user_parameter_temp[*index_exit_v]);
  }
  if (status == C_TEMP_TOO_SMALL) {
    write_trace(ptr_qox_out, "*current_cost_temperature too small = %*.*g\n", G_FIELD, G_PRECISION,
                *current_cost_temperature);
  }
}

void write_location_line(FILE* ptr_qox_out, int locate_cost) {
  write_code_line(ptr_qox_out, line_for(LOCATION_LINES, locate_cost, UNKNOWN_LOCATION_LINE), locate_cost);
}

}  // namespace

int qox_exit(qox_cost_function user_cost_function, double* final_cost, double* parameter_initial_final,
             double* parameter_minimum, double* parameter_maximum, double* tangents, double* curvature,
             double* maximum_tangent, double* current_cost_temperature, double* /*initial_user_parameter_temp*/,
             double* current_user_parameter_temp, double* accepted_to_generated_ratio, long* number_parameters,
             int* parameter_type, int* valid_state_generated_flag, int* exit_status, long* index_exit_v,
             long* start_sequence, long* number_accepted, long* best_number_accepted_saved,
             long* index_cost_acceptances, long* number_generated, long* number_invalid_generated_states,
             long* /*index_parameter_generations*/, long* best_number_generated_saved,
             STATE* current_generated_state, STATE* last_saved_state, STATE* best_generated_state,
             FILE* ptr_qox_out, USER_DEFINES* OPTIONS) {
  // The final derivatives report into a status of their own, so that a
  // failure there never changes the run's exit status.
  int exit_exit_status = NORMAL_EXIT;
  const int status = *exit_status;
  const long n = *number_parameters;

  *final_cost = best_generated_state->cost;
  for (long index = 0; index < n; ++index) parameter_initial_final[index] = best_generated_state->parameter[index];

  OPTIONS->N_Accepted = *best_number_accepted_saved;
  OPTIONS->N_Generated = *best_number_generated_saved;

  // On exits 4 and 5 no curvature is computed at the best state: the matrix
  // may hold a stale one from an earlier point or the caller's own contents,
  // and printing it as the best state's curvature would mislead. So the
  // report gets no curvature block unless Curvature_0 = -1 forces one.
  int curvatureFlag = FALSE;
  if (!skips_final_derivatives(status)) {
    if (OPTIONS->Curvature_0 != TRUE) OPTIONS->Locate_Cost = LOCATE_EXIT_CURVATURES;
    curvatureFlag = TRUE;
    cost_derivatives(user_cost_function, parameter_minimum, parameter_maximum, tangents, curvature, maximum_tangent,
                     number_parameters, parameter_type, &exit_exit_status, &curvatureFlag,
                     valid_state_generated_flag, number_invalid_generated_states, current_generated_state,
                     best_generated_state, ptr_qox_out, OPTIONS);
  }

  // No line end here: the state report's leading line end closes the line.
  if (exit_exit_status == INVALID_COST_FUNCTION_DERIV) {
    write_trace(ptr_qox_out, "\n\n  in qox_exit: INVALID_COST_FUNCTION_DERIV");
  }

  if (!skips_final_report(status)) {
    print_state(parameter_minimum, parameter_maximum, tangents, curvature, current_cost_temperature,
                current_user_parameter_temp, accepted_to_generated_ratio, number_parameters, &curvatureFlag,
                number_accepted, index_cost_acceptances, number_generated, number_invalid_generated_states,
                last_saved_state, best_generated_state, ptr_qox_out, OPTIONS);
  }

  write_exit_status_lines(ptr_qox_out, status, index_exit_v, current_user_parameter_temp, current_cost_temperature,
                          n);
  write_location_line(ptr_qox_out, OPTIONS->Locate_Cost);

  if (!skips_final_report(status)) {
    write_trace(ptr_qox_out, "final_cost = best_generated_state->cost = %-*.*g\n", G_FIELD, G_PRECISION,
                *final_cost);
    write_trace(ptr_qox_out, "*number_accepted at best_generated_state->cost = %ld\n", *best_number_accepted_saved);
    write_trace(ptr_qox_out, "*number_generated at best_generated_state->cost = %ld\n",
                *best_number_generated_saved);
  }

  OPTIONS->Sequential_Parameters = *start_sequence;

  // The stream is only flushed here, never closed: the run that opened it
  // closes it right after this returns, and a destination that is standard
  // output or an enclosing run's open stream must stay open.
  write_trace(ptr_qox_out, "\n\n\n");
  if (ptr_qox_out != nullptr) std::fflush(ptr_qox_out);
  return 0;
}

void Exit_QOX(const char* statement) {
  std::printf("\n\n*** EXIT calloc failed in QOX *** %s\n\n", statement != nullptr ? statement : "");
  // The run returns at once with a failure; make sure the reason is seen.
  std::fflush(stdout);
}
