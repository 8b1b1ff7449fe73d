// What kind of parameter an index names, as every step and the runner see it.
#ifndef VORLIN_STEPS_PARAMETER_KINDS_H
#define VORLIN_STEPS_PARAMETER_KINDS_H

#include <cmath>

#include "qox.h"

// A parameter whose bounds differ by less than EPS_DOUBLE is fixed.
inline bool parameter_is_fixed(const double* parameter_minimum, const double* parameter_maximum, long index) {
  return std::fabs(parameter_minimum[index] - parameter_maximum[index]) < EPS_DOUBLE;
}

#endif
