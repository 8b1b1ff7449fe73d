// Sampling of the cost temperature from random valid states around the last
// accepted state: at set-up for the initial cost temperature, and at
// reannealing points when the cost temperature is re-estimated.
#ifndef VORLIN_COST_SAMPLING_H
#define VORLIN_COST_SAMPLING_H

#include "run/annealing_run.h"

// One sample: restarts the invalid-state count and the sequential cursor,
// then makes attempts until a state is valid. False when the run must end
// (its exit status is then set).
bool draw_cost_sample(AnnealingRun& run, double* cost);

// The sampled standard deviation sqrt|(q - mu * mu) * (m / (m - 1))| + 1e-18,
// mu and q being the mean cost and the mean squared cost of m samples.
double cost_deviation_estimate(double sum_of_costs, double sum_of_squared_costs, long number_of_samples);

#endif
