// The critical value of the Metropolis test that the cost bridges make: a
// candidate is accepted when its cost does not exceed it.
#ifndef VORLIN_GATEWAY_CRITICAL_VALUE_H
#define VORLIN_GATEWAY_CRITICAL_VALUE_H

#include <cmath>

namespace gateway {

// 2^-1022, the smallest positive normalised double: it keeps the logarithm
// finite when the draw is exactly 0.
constexpr double SMALLEST_NORMAL_DOUBLE = 2.2250738585072014e-308;

// last_cost - ln(tiny + u) * T, for one uniform draw u in [0, 1).
inline double metropolis_critical_value(double last_cost, double uniform_draw, double cost_temperature) {
  return last_cost - std::log(SMALLEST_NORMAL_DOUBLE + uniform_draw) * cost_temperature;
}

}  // namespace gateway

#endif
