// Conversions from double to the integer types that never invoke undefined
// behaviour. A value inside the target's range is truncated toward zero; a
// NaN or a value outside the range gives the minimum of the target type,
// which is what the x86-64 truncating conversion produces, so users keep the
// numbers they always got.
#ifndef VORLIN_TRUNCATION_H
#define VORLIN_TRUNCATION_H

#include <climits>

inline int truncate_to_int(double value) {
  // -2147483649 < value < 2147483648 is exactly the set that truncates into int.
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int>(value);
  return INT_MIN;
}

inline long truncate_to_long(double value) {
  // -2^63 is representable; 2^63 is the first value past the top.
  if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) return static_cast<long>(value);
  return LONG_MIN;
}

#endif
