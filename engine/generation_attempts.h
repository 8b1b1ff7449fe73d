// The step that set-up, the annealing loop and the cost re-sampling share:
// generate candidates around the last accepted state and evaluate them until
// one is valid.
#ifndef VORLIN_GENERATION_ATTEMPTS_H
#define VORLIN_GENERATION_ATTEMPTS_H

#include "run_context.h"

enum class AttemptPurpose {
  cost_sample,      // a sample of the cost temperature: no acceptance test, cost held apart
  initial_state,    // the random initial state: no acceptance test, cost kept in the candidate
  loop_candidate,   // a candidate of the loop: the cost function makes the acceptance test
};

// Resets repeated_invalid_states, makes attempts until one is valid and
// returns true with its cost in *cost; number_invalid_generated_states then
// counts the invalid attempts only. On false the run's exit status is set
// (INVALID_COST_FUNCTION or TOO_MANY_INVALID_STATES) and the run must end.
bool make_attempts_until_valid(RunContext& run, AttemptPurpose purpose, double* cost);

#endif
