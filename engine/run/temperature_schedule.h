// The annealing schedule shared by set-up and the loop: the temperature
// scales derived from the options and the exponential fall of a temperature
// with its annealing index.
#ifndef VORLIN_TEMPERATURE_SCHEDULE_H
#define VORLIN_TEMPERATURE_SCHEDULE_H

#include <cmath>

#include "run/annealing_run.h"

// c = -ln(Temperature_Ratio_Scale) * exp(-ln(Temperature_Anneal_Scale) / D);
// every c_i and temperature_scale get c, c_cost and Cost_Temp_Scale get
// Cost_Parameter_Scale_Ratio * c. Read from the options at every call, so a
// change made during the run takes effect at the next one.
void set_temperature_scales(AnnealingRun& run);

// exp(-c * k^(1/D)), the fall of a temperature from T0 at annealing index
// k, with the exponent 1/D given: the caller divides once for all the
// temperatures of an iteration.
inline double schedule_factor(double scale, double index, double inverse_dimension) {
  return std::exp(-scale * std::pow(index, inverse_dimension));
}

// T0 * exp(-c * k^(1/D)).
inline double scheduled_temperature(double initial_temperature, double scale, double index,
                                    double inverse_dimension) {
  return initial_temperature * schedule_factor(scale, index, inverse_dimension);
}

#endif
