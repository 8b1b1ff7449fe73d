// The annealing engine: state record, codes, build constants and the entry
// points that the gateway and the engine's own pieces call.
#ifndef VORLIN_QOX_H
#define VORLIN_QOX_H

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "qox_usr_qox.h"

// One candidate or saved point of the search.
struct STATE {
  double cost;
  double* parameter;
};

// Build constants: the engine's numbers depend on these exact values.
constexpr double SMALL_FLOAT = 1.0e-18;
constexpr double MIN_DOUBLE = 1.0e-18;
constexpr double EPS_DOUBLE = 1.0e-18;
constexpr double MAX_DOUBLE = 999999999999999872.0;  // largest double below 1e18
constexpr int G_FIELD = 12;
constexpr int G_PRECISION = 7;
constexpr long MAXIMUM_REANNEAL_INDEX = 50000;
constexpr double REANNEAL_SCALE = 10.0;

// Exit status codes. There is no code 6.
constexpr int NORMAL_EXIT = 0;
constexpr int P_TEMP_TOO_SMALL = 1;
constexpr int C_TEMP_TOO_SMALL = 2;
constexpr int COST_REPEATING = 3;
constexpr int TOO_MANY_INVALID_STATES = 4;
constexpr int IMMEDIATE_EXIT = 5;
constexpr int INVALID_USER_INPUT = 7;
constexpr int INVALID_COST_FUNCTION = 8;
constexpr int INVALID_COST_FUNCTION_DERIV = 9;
constexpr int ALLOCATION_FAILED = -1;
// The trace destination could not be opened: the run ends before any cost
// evaluation, exit_msg names the file and the reason, and nothing else of
// the run's outputs is written.
constexpr int TRACE_OPEN_FAILED = -2;

// Locate_Cost codes: where the run is.
constexpr int LOCATE_NEW_BEST_STATE = -1;  // exited main loop by user-defined options
constexpr int LOCATE_INITIAL_COST_TEMPERATURE = 0;
constexpr int LOCATE_INITIAL_COST_VALUE = 1;
constexpr int LOCATE_NEW_GENERATED_STATE = 2;
constexpr int LOCATE_DERIVATIVES = 3;
constexpr int LOCATE_REANNEAL_COST = 4;
constexpr int LOCATE_EXIT_CURVATURES = 5;
constexpr int LOCATE_STATE_AFTER_BEST = 12;

// Module-wide state, shared by every run of the loaded module.
extern int qox_open;            // TRUE while an outermost run that opened the trace is under way
extern int number_qox_open;     // runs started while qox_open was FALSE
extern int recursive_qox_open;  // runs started while qox_open was TRUE
extern char exit_msg[160];      // message buffer of the checks and the failure texts

// Source of the run's zero-filled working memory. Tests install an allocator
// that fails on a chosen block; nullptr restores the system's calloc.
typedef void* (*qox_block_allocator)(std::size_t count, std::size_t size);
void qox_set_block_allocator(qox_block_allocator allocator);
// One zero-filled block from the installed allocator (calloc by default).
void* qox_obtain_block(std::size_t count, std::size_t size);

// Engine entry: runs one minimisation and returns the best cost.
double qox(qox_cost_function user_cost_function, qox_random_generator user_random_generator, long* seed,
           double* parameter_initial_final, double* parameter_minimum, double* parameter_maximum, double* tangents,
           double* curvature, long* number_parameters, int* parameter_type, int* valid_state_generated_flag,
           int* exit_status, USER_DEFINES* OPTIONS);

// After a run: true when the trace file a run opened could not be written to
// its end (a full disk, for example); the message, which names the file and
// the reason, is copied into `message` and the report is cleared. The
// results of such a run are unaffected.
bool qox_take_trace_write_failure(char* message, std::size_t size);

// State generation. Returns TRUE when every parameter that was to be drawn
// got a value, FALSE when one of them found no value inside its bounds
// within the draw limit (the candidate is then incomplete).
int generate_new_state(qox_random_generator user_random_generator, long* seed, const double* parameter_minimum,
                       const double* parameter_maximum, const double* current_user_parameter_temp,
                       const long* number_parameters, const int* parameter_type, STATE* current_generated_state,
                       const STATE* last_saved_state, USER_DEFINES* OPTIONS);
double generate_qox_state(qox_random_generator user_random_generator, long* seed, const double* temp);

// Most draws spent on one parameter in one call before generation gives up.
constexpr long MAXIMUM_DRAWS_PER_PARAMETER = 10000000;

// Acceptance test.
void accept_new_state(qox_random_generator user_random_generator, long* seed, double* parameter_minimum,
                      double* parameter_maximum, double* current_cost_temperature, long* number_parameters,
                      long* recent_number_acceptances, long* number_accepted, long* index_cost_acceptances,
                      long* number_acceptances_saved, long* recent_number_generated, long* number_generated,
                      long* index_parameter_generations, STATE* current_generated_state, STATE* last_saved_state,
                      USER_DEFINES* OPTIONS);

// Reannealing.
void reanneal(const double* parameter_minimum, const double* parameter_maximum, const double* tangents,
              const double* maximum_tangent, const double* current_cost_temperature,
              double* initial_cost_temperature, const double* temperature_scale_cost,
              const double* current_user_parameter_temp, double* initial_user_parameter_temp,
              const double* temperature_scale_parameters, const long* number_parameters, const int* parameter_type,
              long* index_cost_acceptances, long* index_parameter_generations, const STATE* last_saved_state,
              const STATE* best_generated_state, USER_DEFINES* OPTIONS);

// Cost derivatives at the best state.
void cost_derivatives(qox_cost_function user_cost_function, double* parameter_minimum, double* parameter_maximum,
                      double* tangents, double* curvature, double* maximum_tangent, long* number_parameters,
                      int* parameter_type, int* exit_status, int* curvature_flag, int* valid_state_generated_flag,
                      long* number_invalid_generated_states, STATE* current_generated_state,
                      STATE* best_generated_state, FILE* ptr_qox_out, USER_DEFINES* OPTIONS);

// Exit processing. Writes the exit report and flushes the destination; the
// run that owns the destination closes it right after this returns.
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

// Input and option checks.
int qox_test_qox_options(const long* seed, const double* parameter_initial_final, const double* parameter_minimum,
                         const double* parameter_maximum, const double* tangents, const double* curvature,
                         const long* number_parameters, const int* parameter_type,
                         const int* valid_state_generated_flag, const int* exit_status, FILE* ptr_qox_out,
                         const USER_DEFINES* OPTIONS);
int cost_function_test(double cost, const double* parameter, const double* parameter_minimum,
                       const double* parameter_maximum, const long* number_parameters, double* xnumber_parameters);

// Trace reports.
void print_state(const double* parameter_minimum, const double* parameter_maximum, const double* tangents,
                 const double* curvature, const double* current_cost_temperature,
                 const double* current_user_parameter_temp, const double* accepted_to_generated_ratio,
                 const long* number_parameters, int* curvature_flag, const long* number_accepted,
                 const long* index_cost_acceptances, const long* number_generated,
                 const long* number_invalid_generated_states, const STATE* last_saved_state,
                 const STATE* best_generated_state, FILE* ptr_qox_out, const USER_DEFINES* OPTIONS);
// print_state followed by one more line end ("\n"), flushed once after both:
// the report of a reannealing point and of the end of set-up.
void print_state_with_line_end(const double* parameter_minimum, const double* parameter_maximum,
                               const double* tangents, const double* curvature,
                               const double* current_cost_temperature, const double* current_user_parameter_temp,
                               const double* accepted_to_generated_ratio, const long* number_parameters,
                               int* curvature_flag, const long* number_accepted, const long* index_cost_acceptances,
                               const long* number_generated, const long* number_invalid_generated_states,
                               const STATE* last_saved_state, const STATE* best_generated_state, FILE* ptr_qox_out,
                               const USER_DEFINES* OPTIONS);
void print_string(FILE* ptr_qox_out, const char* string);
void print_string_index(FILE* ptr_qox_out, const char* string, long index);
void print_qox_options(FILE* ptr_qox_out, const USER_DEFINES* OPTIONS);

// A parameter whose bounds differ by less than EPS_DOUBLE is fixed.
inline bool parameter_is_fixed(const double* parameter_minimum, const double* parameter_maximum, long index) {
  return std::fabs(parameter_minimum[index] - parameter_maximum[index]) < EPS_DOUBLE;
}

#endif
