// The annealing loop: falling temperatures, candidates, acceptance, the best
// state, the stop request and the reannealing points, until a stopping rule
// sets the run's exit status.
#ifndef VORLIN_ANNEALING_LOOP_H
#define VORLIN_ANNEALING_LOOP_H

#include "run/annealing_run.h"

// Runs from the first state report of set-up until a stopping rule has set
// the exit status; obtains no memory.
void run_annealing_loop(AnnealingRun& run);

#endif
