// The seam between the runner and the steps: every call from the runner into
// a step goes through here, so the long argument lists of the steps are
// filled in from the run in this one place.
#ifndef VORLIN_RUN_STEP_CALLS_H
#define VORLIN_RUN_STEP_CALLS_H

#include <cstdio>

#include "qox.h"
#include "run/annealing_run.h"
#include "steps/cost_evaluation.h"
#include "steps/parameter_kinds.h"

// Whether the parameter at index is fixed by its bounds; inline, as the
// loop asks it for every parameter of every state.
inline bool parameter_is_fixed(const AnnealingRun& run, long index) {
  return parameter_is_fixed(run.in.parameter_minimum, run.in.parameter_maximum, index);
}

// The configuration report that opens every trace.
void write_configuration_report(FILE* ptr_qox_out, const USER_DEFINES* OPTIONS);

// The check of the caller's arguments and options: reports every violation
// to ptr_qox_out (and standard output) and returns how many there were.
int count_invalid_arguments(const RunArguments& in, FILE* ptr_qox_out);

// D, the number of parameters that are not fixed.
double effective_dimension(const AnnealingRun& run);

// Whether a cost and its point are valid: a finite cost, every parameter
// that is not fixed inside its bounds.
bool state_is_valid(const AnnealingRun& run, double cost, const double* parameter);

// Evaluates the cost function at the candidate for the given purpose.
double evaluate_candidate(const AnnealingRun& run, EvaluationPurpose purpose);

// Draws a new candidate around the last accepted state; false when a
// parameter found no value inside its bounds within the draw limit.
bool generate_candidate(const AnnealingRun& run);

// The acceptance test of the candidate and the counters that follow it.
void accept_or_reject_candidate(const AnnealingRun& run);

// Tangents (and curvature when asked) at the best state.
void take_cost_derivatives(const AnnealingRun& run);

// Reanneals the parameter and cost schedules.
void reanneal_schedules(const AnnealingRun& run);

// The state report of set-up and of every reannealing point, with its
// closing line end and a flush.
void write_state_report(const AnnealingRun& run);

// Exit processing: hands the best state back and writes the exit report.
void process_exit(AnnealingRun& run);

// Reports a block of working memory that could not be obtained.
void report_failed_allocation(const char* statement);

#endif
