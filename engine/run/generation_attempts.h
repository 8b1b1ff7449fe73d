// The step that set-up, the annealing loop and the cost re-sampling share:
// generate candidates around the last accepted state and evaluate them until
// one is valid.
#ifndef VORLIN_GENERATION_ATTEMPTS_H
#define VORLIN_GENERATION_ATTEMPTS_H

#include "run/annealing_run.h"
#include "run/step_calls.h"

// For a cost sample, an initial state or a candidate of the loop (only the
// sample keeps its cost out of the candidate). Resets repeated_invalid_states, makes attempts until one is valid and
// returns true with its cost in *cost; number_invalid_generated_states then
// counts the invalid attempts only. On false the run's exit status is set
// (INVALID_COST_FUNCTION or TOO_MANY_INVALID_STATES) and the run must end.
bool make_attempts_until_valid(AnnealingRun& run, EvaluationPurpose purpose, double* cost);

#endif
