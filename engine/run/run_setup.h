// Run set-up from the open trace on: counters, the states and their vectors,
// the parameter table, the temperature scales, the options check, the
// sampled initial cost temperature, the initial state and the first report.
#ifndef VORLIN_RUN_SETUP_H
#define VORLIN_RUN_SETUP_H

#include "run/annealing_run.h"

enum class SetupOutcome {
  ready_for_loop,     // the annealing loop takes over
  run_ended,          // the exit status is set; the run goes to exit processing
  allocation_failed,  // a block of memory could not be obtained; no exit processing
};

// Expects blocks 1 to 20 obtained, the trace open and the configuration
// report written.
SetupOutcome set_up_run(AnnealingRun& run);

#endif
