#include "option_value_checks.h"

#include <cstdio>

#include "gateway_error.h"

namespace gateway {
namespace {

[[noreturn]] void refuse(const char* option_name, const char* type_range) {
  char message[200];
  std::snprintf(message, sizeof message,
                "Error: The value of '%s' must be a number whose integer part lies in %s.", option_name, type_range);
  raise_gateway_error(message);
}

}  // namespace

// A NaN fails both comparisons.
bool truncates_into_int(double value) { return value > -2147483649.0 && value < 2147483648.0; }

bool truncates_into_long(double value) {
  return value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

void require_int_option_value(const char* option_name, double value) {
  if (!truncates_into_int(value)) refuse(option_name, "-2147483648 .. 2147483647");
}

void require_long_option_value(const char* option_name, double value) {
  if (!truncates_into_long(value)) refuse(option_name, "-9223372036854775808 .. 9223372036854775807");
}

}  // namespace gateway
