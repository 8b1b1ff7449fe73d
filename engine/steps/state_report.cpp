// The state report: the run's counters and temperatures, the best and last
// costs, one row per parameter and, when asked, the lower triangle of the
// curvature matrix.
#include "steps/state_report.h"
#include "steps/parameter_kinds.h"

namespace {

// Curvature_0 TRUE forbids the curvature block and -1 forces it; any other
// value leaves the caller's choice.
void adjust_curvature_flag(int* curvature_flag, const USER_DEFINES* OPTIONS) {
  if (OPTIONS->Curvature_0 == TRUE) {
    *curvature_flag = FALSE;
  } else if (OPTIONS->Curvature_0 == -1) {
    *curvature_flag = TRUE;
  }
}

// Rows of the lower triangle, each ending with its diagonal element. Fixed
// parameters have no curvature, so they get neither a row nor an entry.
void print_curvature_block(const double* parameter_minimum, const double* parameter_maximum,
                           const double* curvature, long n, FILE* ptr_qox_out) {
  for (long index_v = 0; index_v < n; ++index_v) {
    if (parameter_is_fixed(parameter_minimum, parameter_maximum, index_v)) continue;
    std::fprintf(ptr_qox_out, "\n");
    for (long index_vv = 0; index_vv <= index_v; ++index_vv) {
      if (parameter_is_fixed(parameter_minimum, parameter_maximum, index_vv)) continue;
      const double element = curvature[index_v + index_vv * n];
      if (index_vv == index_v) {
        std::fprintf(ptr_qox_out, "curvature[%ld][%ld] = %*.*g\n", index_v, index_vv, G_FIELD, G_PRECISION,
                     element);
      } else {
        std::fprintf(ptr_qox_out, "curvature[%ld][%ld] = %*.*g \t = curvature[%ld][%ld]\n", index_v, index_vv,
                     G_FIELD, G_PRECISION, element, index_vv, index_v);
      }
    }
  }
}

// The report up to its final line end, without the flush.
void write_state_text(const StateReport& r, const int* curvature_flag, FILE* ptr_qox_out) {
  const long n = *r.number_parameters;
  std::fprintf(ptr_qox_out, "\n");
  std::fprintf(ptr_qox_out, "*index_cost_acceptances = %ld, *current_cost_temperature = %*.*g\n",
               *r.index_cost_acceptances, G_FIELD, G_PRECISION, *r.current_cost_temperature);
  std::fprintf(ptr_qox_out, "*accepted_to_generated_ratio = %*.*g, *number_invalid... = %ld\n", G_FIELD,
               G_PRECISION, *r.accepted_to_generated_ratio, *r.number_invalid_generated_states);
  std::fprintf(ptr_qox_out, "*number_generated = %ld, *number_accepted = %ld\n", *r.number_generated,
               *r.number_accepted);
  std::fprintf(ptr_qox_out, "best...->cost = %*.*g, last...->cost = %*.*g\n", G_FIELD, G_PRECISION,
               r.best_generated_state->cost, G_FIELD, G_PRECISION, r.last_saved_state->cost);

  std::fprintf(ptr_qox_out, "index_v  best...->parameter current_parameter_temp\ttangent\n");
  for (long index_v = 0; index_v < n; ++index_v) {
    std::fprintf(ptr_qox_out, "%ld\t%*.*g\t\t%*.*g\t%*.*g\n", index_v, G_FIELD, G_PRECISION,
                 r.best_generated_state->parameter[index_v], G_FIELD, G_PRECISION,
                 r.current_user_parameter_temp[index_v], G_FIELD, G_PRECISION, r.tangents[index_v]);
  }

  // A caller that asked for no curvature may pass no matrix; should the
  // record ask for the block during the run all the same, there is nothing
  // to print it from.
  if (*curvature_flag == TRUE && r.curvature != nullptr) {
    print_curvature_block(r.parameter_minimum, r.parameter_maximum, r.curvature, n, ptr_qox_out);
  }

  std::fprintf(ptr_qox_out, "\n");
}

}  // namespace

void report_state(const StateReport& report, int* curvature_flag, FILE* ptr_qox_out, const USER_DEFINES* OPTIONS,
                  bool closing_line_end) {
  adjust_curvature_flag(curvature_flag, OPTIONS);
  // With no trace there is nowhere to write; the flag is still settled so
  // that callers see the same flag either way.
  if (ptr_qox_out == nullptr) return;
  write_state_text(report, curvature_flag, ptr_qox_out);
  // Nothing runs between the report and its closing line end, so one flush
  // after both leaves the destination as two would.
  if (closing_line_end) std::fprintf(ptr_qox_out, "\n");
  std::fflush(ptr_qox_out);
}

void print_state(const double* parameter_minimum, const double* parameter_maximum, const double* tangents,
                 const double* curvature, const double* current_cost_temperature,
                 const double* current_user_parameter_temp, const double* accepted_to_generated_ratio,
                 const long* number_parameters, int* curvature_flag, const long* number_accepted,
                 const long* index_cost_acceptances, const long* number_generated,
                 const long* number_invalid_generated_states, const STATE* last_saved_state,
                 const STATE* best_generated_state, FILE* ptr_qox_out, const USER_DEFINES* OPTIONS) {
  const StateReport report{parameter_minimum,        parameter_maximum,
                           tangents,                 curvature,
                           current_cost_temperature, current_user_parameter_temp,
                           accepted_to_generated_ratio, number_parameters,
                           number_accepted,          index_cost_acceptances,
                           number_generated,         number_invalid_generated_states,
                           last_saved_state,         best_generated_state};
  report_state(report, curvature_flag, ptr_qox_out, OPTIONS, false);
}
